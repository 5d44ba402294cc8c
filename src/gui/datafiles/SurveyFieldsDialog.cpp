/*
 * Shows the survey fields, the time zone and the time expansion for editing and turns them into
 * settings. The constructor fills the widgets from the caller's values; OK leads to accept(),
 * which parses the three inputs together. Only a successful parse stores the settings and closes
 * the dialog, so callers read Settings() after acceptance.
 */
#include "gui/datafiles/SurveyFieldsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "gui/controls/QtText.h"
#include "ui/SurveySettings.h"

namespace tk6200::gui {

SurveyFieldsDialog::SurveyFieldsDialog(const QString& fields, const QString& zone,
                                       unsigned timeExpansion, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QString::fromUtf8(ui::kSurveyCaption));
  setObjectName(QStringLiteral("surveyFieldsDialog"));
  auto* layout = new QVBoxLayout(this);
  // Widgets made here without a parent get the dialog as parent through its layout, which also
  // settles who deletes them.
  layout->addWidget(new QLabel(QString::fromUtf8(ui::kSurveyFieldsLabel)));
  fields_ = new QPlainTextEdit(fields);
  fields_->setObjectName(QStringLiteral("surveyFields"));
  fields_->setPlaceholderText(QString::fromUtf8(ui::kSurveyFieldsPlaceholder));
  layout->addWidget(fields_);
  layout->addWidget(new QLabel(QString::fromUtf8(ui::kSurveyZoneLabel)));
  zone_ = new QLineEdit(zone);
  zone_->setObjectName(QStringLiteral("surveyZone"));
  layout->addWidget(zone_);
  auto* expansionLabel = new QLabel(QString::fromUtf8(ui::kSurveyTimeExpansionLabel));
  layout->addWidget(expansionLabel);
  timeExpansion_ = new QComboBox;
  timeExpansion_->setObjectName(QStringLiteral("surveyTimeExpansion"));
  timeExpansion_->setAccessibleName(expansionLabel->text());
  // Each item carries its factor as data, so accept() reads the number and need not parse the
  // shown text.
  for (unsigned factor : ui::TimeExpansionFactors())
    timeExpansion_->addItem(controls::ToQString(ui::TimeExpansionChoice(factor)), factor);
  timeExpansion_->setCurrentIndex(static_cast<int>(ui::TimeExpansionChoiceIndex(timeExpansion)));
  layout->addWidget(timeExpansion_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // QDialog::accept is virtual, so this connection reaches the override below with its checks.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(460, 360);
}

QString SurveyFieldsDialog::FieldsText() const {
  return fields_->toPlainText();
}

// Blanks around the zone are dropped; the field lines are passed on as typed.
QString SurveyFieldsDialog::ZoneText() const {
  return zone_->text().trimmed();
}

void SurveyFieldsDialog::accept() {
  std::string message;
  // The braces fill the input by position: field lines, zone, expansion factor.
  std::optional<GuanoSettings> settings =
      ui::SurveySettingsFrom({FieldsText().toStdString(), ZoneText().toStdString(),
                              timeExpansion_->currentData().toUInt()},
                             &message);
  if (!settings) {
    QMessageBox::warning(this, windowTitle(), QString::fromStdString(message));
    // Returning without the base accept() keeps the dialog open and the entries in place for
    // correction.
    return;
  }
  // Stored before the base call, which ends the dialog and hands control back to the caller.
  settings_ = std::move(*settings);
  QDialog::accept();
}

}  // namespace tk6200::gui
