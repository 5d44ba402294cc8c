/*
 * Collects the card, archive, site, name template and recovery choice in a form and runs the copy
 * from it. The constructor builds the widgets, fills three of them with suggested values and only
 * then connects the buttons. Pressing Offload takes one snapshot of the form, has it checked, runs
 * the job behind a progress dialog and keeps its summary. The dialog closes as accepted only when
 * the report of the run returns true; otherwise it stays open with its entries.
 */
#include "gui/datafiles/OffloadDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <atomic>

#include "gui/common/BackgroundTask.h"
#include "gui/common/GuiThreadInteraction.h"
#include "gui/controls/QtText.h"

namespace tk6200::gui {

OffloadDialog::OffloadDialog(std::string card, UserInteraction& ui, QWidget* parent)
    : controls::LaidOutDialog(parent), ui_(ui) {
  setWindowTitle(QStringLiteral("Offload"));
  BuildLayout();
  // The parameter ui does not hide the namespace ui here, because the lookup of a name before ::
  // skips variables. The site and the recovery box are not filled: they start empty and unchecked.
  const ui::OffloadFields fields = ui::InitialOffloadFields(card);
  card_->setText(controls::ToQString(fields.card));
  archive_->setText(controls::ToQString(fields.archive));
  name_->setText(controls::ToQString(fields.nameTemplate));
  connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(ok_, &QPushButton::clicked, this, [this] { OnOk(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  SetDefaultSize(316, 176);
  card_->setFocus(Qt::OtherFocusReason);
}

OffloadDialog::~OffloadDialog() = default;

void OffloadDialog::BuildLayout() {
  auto button = [this](const char* text) {
    auto* made = new QPushButton(QString::fromUtf8(text), this);
    made->setAccessibleName(made->text());
    return made;
  };
  auto* top = new QVBoxLayout(this);
  // A label over its field, which a screen reader names by it.
  auto labelled = [this, top](const char* text, QLineEdit* field) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
    label->setBuddy(field);
    field->setAccessibleName(label->text());
    top->addWidget(label);
  };

  // Qt's default tab order follows the creation of the widgets, so they are created in the order
  // in which they stand in the dialog.
  card_ = new QLineEdit(this);
  archive_ = new QLineEdit(this);
  browse_ = button("Browse");
  site_ = new QLineEdit(this);
  name_ = new QLineEdit(this);
  recover_ = new QCheckBox(QStringLiteral("Recover lost recordings"), this);
  recover_->setAccessibleName(recover_->text());
  ok_ = button("Offload");
  cancel_ = button("Cancel");
  ok_->setDefault(true);

  labelled("Card (or folder)", card_);
  top->addWidget(card_);
  labelled("Archive folder", archive_);
  auto* archiveRow = new QHBoxLayout;
  archiveRow->addWidget(archive_, 1);
  archiveRow->addWidget(browse_);
  top->addLayout(archiveRow);
  labelled("Site (empty: the card's label)", site_);
  top->addWidget(site_);
  labelled("Name template, e.g. {date:%Y%m%d_%H%M%S}_{name}", name_);
  top->addWidget(name_);
  top->addSpacing(fontMetrics().height() / 2);
  top->addWidget(recover_, 0, Qt::AlignLeft);
  top->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  top->addLayout(buttons);
}

ui::OffloadFields OffloadDialog::Fields() const {
  ui::OffloadFields fields;
  fields.card = controls::ToStdString(card_->text());
  fields.archive = controls::ToStdString(archive_->text());
  fields.site = controls::ToStdString(site_->text());
  fields.nameTemplate = controls::ToStdString(name_->text());
  fields.recover = recover_->isChecked();
  return fields;
}

void OffloadDialog::OnBrowse() {
  // Without a chosen folder the typed text stays as it is.
  if (auto chosen = ui::BrowseOffloadArchive(controls::ToStdString(archive_->text()), ui_))
    archive_->setText(controls::ToQString(*chosen));
}

void OffloadDialog::OnOk() {
  // The work below reads this copy, not the widgets, which may be used only on the user-interface
  // thread.
  const ui::OffloadFields fields = Fields();
  if (!ui::CheckOffloadFields(fields, ui_)) return;
  // A card of thousands of recordings takes minutes: the work runs off the user-interface
  // thread, shows how many bytes are done and stops between two files when asked.
  GuiThreadInteraction workUi(ui_, this);
  // Written by the work and read by the progress display, hence atomic. Both are 0 until the first
  // report.
  std::atomic<uint64_t> done{0}, total{0};
  ui::OffloadRun run;
  // The lambdas refer to local variables of this method, so they must not be called after it
  // returns.
  RunWithProgressDialog(
      this, QStringLiteral("Offloading"),
      [&] {
        run = ui::RunOffload(fields, [&](const OffloadProgressInfo& info) {
          done = info.bytesDone;
          total = info.bytesTotal;
          // False asks the copy to stop.
          return !workUi.StopRequested();
        });
      },
      [&]() -> std::optional<WorkAmount> {
        return WorkAmount{done.load(), total.load()};
      },
      &workUi);
  // Kept before the report, so Summary() also tells of a run that leaves the dialog open.
  summary_ = run.summary;
  if (ui::ReportOffload(run, fields.archive, ui_)) accept();
}

}  // namespace tk6200::gui
