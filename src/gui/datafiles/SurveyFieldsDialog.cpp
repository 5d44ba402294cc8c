#include "gui/datafiles/SurveyFieldsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tk6200::gui {

SurveyFieldsDialog::SurveyFieldsDialog(const QString& fields, const QString& zone,
                                       unsigned timeExpansion, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Survey metadata"));
  setObjectName(QStringLiteral("surveyFieldsDialog"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(
      QStringLiteral("Fields for the GUANO metadata of cleaned copies, one 'KEY: VALUE' per line\n"
                     "(e.g. 'NABat|Site Name: Pond 4', 'Note: ...'; # starts a comment):")));
  fields_ = new QPlainTextEdit(fields);
  fields_->setObjectName(QStringLiteral("surveyFields"));
  fields_->setPlaceholderText(QStringLiteral("NABat|Site Name: \nNABat|Grid Cell GRTS ID: "));
  layout->addWidget(fields_);
  layout->addWidget(
      new QLabel(QStringLiteral("Time zone of the recorder clock where the recording cannot tell\n"
                                "(+02:00 or Europe/Berlin; empty: none):")));
  zone_ = new QLineEdit(zone);
  zone_->setObjectName(QStringLiteral("surveyZone"));
  layout->addWidget(zone_);
  auto* expansionLabel = new QLabel(QStringLiteral("Time expansion of cleaned copies:"));
  layout->addWidget(expansionLabel);
  timeExpansion_ = new QComboBox;
  timeExpansion_->setObjectName(QStringLiteral("surveyTimeExpansion"));
  timeExpansion_->setAccessibleName(expansionLabel->text());
  // The factors the recorder itself offers for replay; 1 keeps the recorded rate.
  for (unsigned factor : {1u, 5u, 10u, 20u}) {
    timeExpansion_->addItem(factor == 1 ? QStringLiteral("None (as recorded)")
                                        : QStringLiteral("x%1 slower").arg(factor),
                            factor);
    if (factor == timeExpansion) timeExpansion_->setCurrentIndex(timeExpansion_->count() - 1);
  }
  layout->addWidget(timeExpansion_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(460, 360);
}

QString SurveyFieldsDialog::FieldsText() const {
  return fields_->toPlainText();
}

QString SurveyFieldsDialog::ZoneText() const {
  return zone_->text().trimmed();
}

void SurveyFieldsDialog::accept() {
  GuanoSettings settings;
  std::string message;
  const std::string text = FieldsText().toStdString();
  std::optional<GuanoFields> fields = ParseSurveyText(text, &message);
  if (fields) settings.survey = std::move(*fields);
  if (fields && !ZoneText().isEmpty()) {
    settings.timeZone = ParseTimeZoneSetting(ZoneText().toStdString(), &message);
    if (!settings.timeZone) fields.reset();
  }
  if (!fields) {
    QMessageBox::warning(this, windowTitle(), QString::fromStdString(message));
    return;
  }
  settings.timeExpansion = timeExpansion_->currentData().toUInt();
  settings_ = std::move(settings);
  QDialog::accept();
}

}  // namespace tk6200::gui
