#pragma once

#include <QLineEdit>
#include <cstdint>
#include <optional>
#include <string>

namespace tk6200::controls {

// A one-line edit field with typed access to its text and an optional filter of the
// characters that may be typed into it.
class LineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit LineEdit(QWidget* parent = nullptr);
  ~LineEdit() override;

  // Sets the text limit (0 or less: the largest the field allows) and returns the
  // previously cached limit.
  virtual int SetLimit(int limit);
  // Asks the field for its limit and caches it.
  virtual int GetLimit();
  // A copy of the characters that may be typed; nullopt lifts the filter. Text set by
  // the program or pasted is never filtered.
  virtual void SetAllowedChars(std::optional<std::string> allowed);
  virtual std::optional<std::string> GetAllowedChars() const;
  virtual std::string GetText() const;
  // Replaces the text; returns the length of the given string.
  virtual int SetText(const std::string& text);
  // The text as a signed decimal number: leading blanks and one sign, digits up to the
  // first other character, at most 22 characters looked at; an empty field gives
  // INT64_MAX, text without digits 0.
  virtual int64_t GetInt64() const;
  virtual void SetInt64(int64_t value);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int cachedLimit_ = 0;
  std::optional<QString> allowed_;
};

}  // namespace tk6200::controls
