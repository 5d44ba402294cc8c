#pragma once

#include <QDialog>

#include "datafiles/Guano.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace tk6200::gui {

// Survey metadata for the GUANO chunk of cleaned copies: the user's "KEY: VALUE" lines
// (site, detector, microphone, notes, NABat fields), the recorder clock's time zone
// where its block cannot tell, and whether the copies are time expanded (x5, x10, x20:
// the sample rate divided, the samples unchanged, "TE" in their GUANO). OK takes them only when
// every line and the zone are right; otherwise the reason is shown and the dialog stays open.
class SurveyFieldsDialog : public QDialog {
 public:
  SurveyFieldsDialog(const QString& fields, const QString& zone, unsigned timeExpansion = 1,
                     QWidget* parent = nullptr);

  // The texts as entered and the settings they give; valid after accept().
  QString FieldsText() const;
  QString ZoneText() const;
  const GuanoSettings& Settings() const { return settings_; }

  void accept() override;

 private:
  QPlainTextEdit* fields_;
  QLineEdit* zone_;
  QComboBox* timeExpansion_;
  GuanoSettings settings_;
};

}  // namespace tk6200::gui
