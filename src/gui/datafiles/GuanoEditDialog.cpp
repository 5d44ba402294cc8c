/*
 * Takes two multi-line texts, fields to set and keys to remove, and turns them into checked lists
 * for the caller. Pressing OK reaches accept(), which parses both texts into locals and stores
 * them in set_ and remove_ only when everything passes. A refusal shows one message and leaves the
 * dialog open. No recording is touched here; the caller reads the lists afterwards.
 */
#include "gui/datafiles/GuanoEditDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <optional>

namespace tk6200::gui {

GuanoEditDialog::GuanoEditDialog(size_t fileCount, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Metadata of %1 selected files").arg(fileCount));
  setObjectName(QStringLiteral("guanoEditDialog"));
  auto* layout = new QVBoxLayout(this);
  auto* setLabel =
      new QLabel(QStringLiteral("Fields to set in their GUANO metadata, one 'KEY: VALUE' per line\n"
                                "(e.g. 'NABat|Site Name: Pond 4', 'Species Manual ID: Pipnat'):"));
  layout->addWidget(setLabel);
  // Made without a parent: adding it to the dialog's layout makes the dialog its owner.
  setText_ = new QPlainTextEdit;
  setText_->setObjectName(QStringLiteral("guanoSet"));
  setText_->setAccessibleName(QStringLiteral("Fields to set"));
  layout->addWidget(setText_);
  layout->addWidget(new QLabel(QStringLiteral("Keys to remove, one per line:")));
  removeText_ = new QPlainTextEdit;
  removeText_->setObjectName(QStringLiteral("guanoRemove"));
  removeText_->setAccessibleName(QStringLiteral("Keys to remove"));
  layout->addWidget(removeText_);
  layout->addWidget(new QLabel(
      QStringLiteral("Each file is written anew beside itself and then replaces it; its samples "
                     "and other chunks stay as they are.")));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // QDialog::accept is virtual, so OK runs the override below although the base class is named.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(460, 360);
}

void GuanoEditDialog::accept() {
  std::string message;
  // From here on, set without a value marks a refusal, and message holds the reason.
  std::optional<GuanoFields> set = ParseSurveyText(setText_->toPlainText().toStdString(), &message);
  std::vector<std::string> remove;
  for (const QString& line : removeText_->toPlainText().split(QLatin1Char('\n'))) {
    const QString key = line.trimmed();
    if (key.isEmpty()) continue;
    // The match is exact and case-sensitive after trimming. Its message replaces one left by the
    // parser.
    if (key == QStringLiteral("GUANO|Version")) {
      set.reset();
      message = "GUANO|Version is written by the program";
      break;
    }
    remove.push_back(key.toStdString());
  }
  // A parse error has already left set without a value, so it skips this test and keeps its own
  // message.
  if (set && set->empty() && remove.empty()) {
    set.reset();
    message = "Nothing to change: enter fields to set or keys to remove.";
  }
  if (!set) {
    QMessageBox::warning(this, windowTitle(), QString::fromStdString(message));
    return;
  }
  set_ = std::move(*set);
  remove_ = std::move(remove);
  // The qualified call closes the dialog; a plain accept() would enter this method again.
  QDialog::accept();
}

}  // namespace tk6200::gui
