/*
 * Collects a destination folder, a prefix, a suffix and a date choice, and copies the given
 * recordings when OK is pressed. The constructor builds the widgets first, then fills in the
 * destination and connects the buttons. OK packs the fields into one request and copies off the
 * user-interface thread behind a progress window, which reads a shared counter. The dialog closes
 * as accepted only after a copy that ran.
 */
#include "gui/datafiles/CopyAndRenameDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <atomic>

#include "datafiles/CopyAndRename.h"
#include "gui/common/BackgroundTask.h"
#include "gui/common/GuiThreadInteraction.h"
#include "gui/controls/QtText.h"
#include "ui/CopyAndRenameJob.h"

namespace tk6200::gui {

std::string DocumentsFolderForCopies() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // mkpath() also succeeds for a folder that already exists, so an empty result means there is no
  // location or the folder cannot be made.
  if (folder.isEmpty() || !QDir().mkpath(folder)) return std::string();
  return controls::PathToStdString(QDir::toNativeSeparators(folder));
}

CopyAndRenameDialog::CopyAndRenameDialog(std::vector<std::string> sources, std::string sourceFolder,
                                         UserInteraction& ui, QWidget* parent)
    : controls::LaidOutDialog(parent),
      sources_(std::move(sources)),
      sourceFolder_(std::move(sourceFolder)),
      ui_(ui) {
  setWindowTitle(QStringLiteral("Copy And Rename"));
  // Must come before the lines below, which use the widgets it makes.
  BuildLayout();
  // The function itself is passed, not its result, so the documents folder is looked up and
  // created only if InitialCopyDestination() calls it.
  destination_->setText(
      controls::ToQString(InitialCopyDestination(sourceFolder_, DocumentsFolderForCopies)));
  connect(browse_, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(ok_, &QPushButton::clicked, this, [this] { OnOk(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  SetDefaultSize(316, 183);
  withDate_->setFocus(Qt::OtherFocusReason);
}

CopyAndRenameDialog::~CopyAndRenameDialog() = default;

void CopyAndRenameDialog::BuildLayout() {
  auto button = [this](const char* text) {
    auto* made = new QPushButton(QString::fromUtf8(text), this);
    made->setAccessibleName(made->text());
    return made;
  };
  // A label over its field, which a screen reader names by it.
  auto labelled = [this](const char* text, QLineEdit* field) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
    label->setBuddy(field);
    field->setAccessibleName(label->text());
    return label;
  };

  // Qt's Tab order follows the order in which widgets are made, so it runs from here through
  // Browse, the check box, prefix and suffix to OK and Cancel.
  destination_ = new QLineEdit(this);
  // Typing is blocked, so the user changes the folder only through Browse.
  destination_->setReadOnly(true);
  browse_ = button("Browse");
  withDate_ = new QCheckBox(QStringLiteral("Add date and time before the orignal name."), this);
  withDate_->setAccessibleName(withDate_->text());
  prefix_ = new QLineEdit(this);
  suffix_ = new QLineEdit(this);
  ok_ = button("OK");
  cancel_ = button("Cancel");
  ok_->setDefault(true);

  auto* destinationRow = new QHBoxLayout;
  destinationRow->addWidget(destination_, 1);
  destinationRow->addWidget(browse_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);

  auto* top = new QVBoxLayout(this);
  top->addSpacing(fontMetrics().height());
  top->addWidget(labelled("Copy to directory", destination_));
  top->addLayout(destinationRow);
  top->addSpacing(fontMetrics().height() / 2);
  top->addWidget(withDate_, 0, Qt::AlignLeft);
  top->addSpacing(fontMetrics().height() / 2);
  top->addWidget(labelled("Add this as a prefix to all file names", prefix_));
  top->addWidget(prefix_);
  top->addSpacing(fontMetrics().height() / 2);
  top->addWidget(labelled("Add this as a suffix to all file names", suffix_));
  top->addWidget(suffix_);
  top->addStretch(1);
  top->addLayout(buttons);
}

void CopyAndRenameDialog::OnBrowse() {
  // An empty optional leaves the shown folder as it is.
  if (auto folder = ui::BrowseCopyDestination(controls::ToStdString(destination_->text()), ui_))
    destination_->setText(controls::ToQString(*folder));
}

void CopyAndRenameDialog::OnOk() {
  CopyRequest request;
  request.sources = sources_;
  request.sourceFolder = sourceFolder_;
  request.destination = controls::ToStdString(destination_->text());
  request.prefix = controls::ToStdString(prefix_->text());
  request.suffix = controls::ToStdString(suffix_->text());
  request.withDate = withDate_->isChecked();

  // Hundreds of recordings take a while: they are copied off the user-interface thread.
  // Between two files is a safe place to stop: each copy is whole or not there.
  GuiThreadInteraction workUi(ui_, this);
  // The copying work writes this counter while the progress window reads it, hence the atomic. The
  // outcome needs no such guard because it is read only after RunWithProgressDialog() returns.
  // Both are captured by reference, so that call must not return before the work has ended.
  std::atomic<size_t> handled{0};
  CopyOutcome outcome;
  RunWithProgressDialog(
      this, QStringLiteral("Copying %1 files").arg(request.sources.size()),
      [&] {
        // The returned bool says whether to go on; it turns false once a stop is requested.
        outcome = ui::CopyAndRenameFiles(request, workUi, [&](size_t count, size_t) {
          handled = count;
          return !workUi.StopRequested();
        });
      },
      [&]() -> std::optional<WorkAmount> {
        // With 300 sources and 120 handled this reports 120 of 300.
        return WorkAmount{handled.load(), request.sources.size()};
      },
      &workUi);
  // When the copy did not run, the dialog stays open with its entries in place.
  if (outcome.ran) accept();
}

}  // namespace tk6200::gui
