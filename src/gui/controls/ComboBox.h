#pragma once

#include <QComboBox>
#include <QVariant>
#include <cstdint>

namespace tk6200::controls {

// A drop-down list whose entries carry integer item data. Unlike a plain QComboBox it
// keeps "no selection" while it is filled, so that a dialog can show a list without a
// selection as the lists it mirrors do.
class ComboBox : public QComboBox {
  Q_OBJECT

 public:
  static constexpr int32_t kNoSelection = INT32_MIN;

  explicit ComboBox(QWidget* parent = nullptr);
  ~ComboBox() override;

  // Removes every entry; nothing is selected afterwards.
  void ResetContent();
  // Appends an entry and leaves the selection as it was.
  int AddEntry(const QString& text, int32_t itemData);
  // An entry with data of another kind (the card selector keeps a path).
  int AddEntry(const QString& text, const QVariant& itemValue);
  // Inserts in ascending order of the texts, as a sorted list does.
  int AddSorted(const QString& text, const QVariant& itemValue);

  // The item data of the selected entry, or kNoSelection.
  int32_t GetSelectedData() const;
  // The item data of the selected entry when it lies in 0..255, else 255.
  uint8_t GetSelectedByte() const;
  // Selects the first entry carrying value and returns its index; when none does the
  // selection stays and the number of entries is returned.
  int SelectByData(int32_t value);

  // Item data role: how many leading characters of an entry's text may be shortened
  // (the rest is kept whole while it fits); without it the whole text may be.
  static constexpr int kShortenableLengthRole = Qt::UserRole + 1;

  // How a text too long for the closed list is shortened (ElideNone: cut at the edge).
  void SetElideMode(Qt::TextElideMode mode);
  // The selected text as the closed list shows it.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Qt::TextElideMode elideMode_ = Qt::ElideNone;
};

}  // namespace tk6200::controls
