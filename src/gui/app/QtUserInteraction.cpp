/*
 * Turns the program's questions into modal Qt message boxes and file dialogs, and turns their
 * answers back into toolkit-free results: enum values, native path strings or an empty optional.
 * Small helpers choose the icon, the buttons, the owner window and the filter text, and the class
 * methods set up a dialog, run it with exec() and translate its outcome. The wait depth is the
 * state these methods share: while it is above zero, each question puts an arrow on top of Qt's
 * override cursor stack and takes it off again on return. Every BeginWaitCursor therefore needs
 * its own EndWaitCursor.
 */
#include "gui/app/QtUserInteraction.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRegularExpression>

#include "gui/controls/QtText.h"
#include "gui/controls/RepaintWhenMapped.h"

namespace tk6200::gui {
namespace {

// An explicit icon wins over the buttons. Only kDefault leaves the switch, and then the buttons
// decide: kYesNo gives the question mark, while kOk or kOkCancel gives the warning sign.
QMessageBox::Icon IconFor(MsgButtons buttons, MsgIcon icon) {
  switch (icon) {
    case MsgIcon::kWarning:
      return QMessageBox::Warning;
    case MsgIcon::kQuestion:
      return QMessageBox::Question;
    case MsgIcon::kError:
      return QMessageBox::Critical;
    case MsgIcon::kInformation:
      return QMessageBox::Information;
    case MsgIcon::kDefault:
      break;
  }
  return (buttons == MsgButtons::kYesNo || buttons == MsgButtons::kYesNoCancel)
             ? QMessageBox::Question
             : QMessageBox::Warning;
}

QMessageBox::StandardButtons ButtonsFor(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::kOk:
      return QMessageBox::Ok;
    case MsgButtons::kOkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::kYesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::kYesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  // Reached only by a value outside the enumerators; the box still gets a button to close it with.
  return QMessageBox::Ok;
}

// The extension as the file dialog reports it: the text after the last full stop of the
// chosen name.
std::string ExtensionOf(const QString& path) {
  // The folder part is cut off first, so a full stop in a folder name is not mistaken for an
  // extension: "/a.b/readme" gives an empty string, "/a.b/x.tar.gz" gives "gz".
  QString name = QFileInfo(path).fileName();
  qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? std::string() : controls::PathToStdString(name.mid(dot + 1));
}

// The window a question belongs to: the active window, but never a progress dialog (it
// steps aside for questions) nor a window that is not shown.
QWidget* OwnerWindow() {
  QWidget* window = QApplication::activeWindow();
  while (window != nullptr &&
         (qobject_cast<QProgressDialog*>(window) != nullptr || !window->isVisible())) {
    // Climbs to the top-level window that holds the parent and tests it again. When no parent is
    // left the result is null, and the dialog opens without an owner.
    QWidget* parent = window->parentWidget();
    window = parent != nullptr ? parent->window() : nullptr;
  }
  return window;
}

bool AskToCreate(QWidget* owner, const QString& path) {
  QMessageBox box(QMessageBox::Question, MessageBoxCaption(),
                  QStringLiteral("%1\nThis file does not exist.\nCreate the file?")
                      .arg(QFileInfo(path).fileName()),
                  QMessageBox::Yes | QMessageBox::No, owner);
  // Any way of leaving the box other than Yes counts as a refusal.
  return box.exec() == QMessageBox::Yes;
}

// While the wait cursor shows, a question gets the normal pointer for its own time.
class PointerWhileAsking {
 public:
  explicit PointerWhileAsking(bool waiting) : active_(waiting) {
    if (active_) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  // Pops exactly the cursor that the constructor pushed, on every way out of the asking method. A
  // copy would pop a second time and take away the wait cursor beneath, hence the deleted copy
  // operations.
  ~PointerWhileAsking() {
    if (active_) QGuiApplication::restoreOverrideCursor();
  }
  PointerWhileAsking(const PointerWhileAsking&) = delete;
  PointerWhileAsking& operator=(const PointerWhileAsking&) = delete;

 private:
  bool active_;
};

}  // namespace

QString SuffixOfFilter(const QString& qtFilter) {
  // The pattern must follow the opening parenthesis directly, so only the first one counts: "Text
  // (*.csv *.txt)" gives "csv". An asterisk cannot be part of the extension, so "(*.*)" does not
  // match.
  static const QRegularExpression firstPattern(QStringLiteral("\\(\\s*\\*\\.([^\\s;()*?]+)"));
  QRegularExpressionMatch match = firstPattern.match(qtFilter);
  return match.hasMatch() ? match.captured(1) : QString();
}

QString MessageBoxCaption() {
  // Only the last extension is dropped, so "tool.v2.exe" would give "tool.v2".
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QStringList QtFilters(const std::vector<std::pair<std::string, std::string>>& filters) {
  QStringList result;
  static const QRegularExpression trailingPattern(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  for (const auto& [description, patterns] : filters) {
    QStringList qtPatterns;
    for (const QString& pattern :
         QString::fromStdString(patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      QString trimmed = pattern.trimmed();
      qtPatterns << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
    }
    QString text = QString::fromStdString(description);
    // A pattern list already written in the description would otherwise appear twice: "Text
    // (*.txt)" with "*.txt;*.csv" becomes "Text (*.txt *.csv)".
    text.remove(trailingPattern);
    result << QStringLiteral("%1 (%2)").arg(text, qtPatterns.join(QLatin1Char(' ')));
  }
  return result;
}

MsgResult QtUserInteraction::ConfirmErasingRecordings(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, MessageBoxCaption(), controls::ToQString(text),
                  QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
  box.setDefaultButton(QMessageBox::No);
  box.setWindowModality(Qt::ApplicationModal);
  PointerWhileAsking pointer(waitDepth_ > 0);
  // Everything except an explicit Yes is reported as No, so dismissing the box never confirms.
  return box.exec() == QMessageBox::Yes ? MsgResult::kYes : MsgResult::kNo;
}

MsgResult QtUserInteraction::MessageBox(const std::string& text, MsgButtons buttons, MsgIcon icon) {
  QMessageBox box(IconFor(buttons, icon), MessageBoxCaption(), controls::ToQString(text),
                  ButtonsFor(buttons), OwnerWindow());
  box.setWindowModality(Qt::ApplicationModal);
  // Every yes-or-no question here erases or replaces something: Enter answers No.
  if (buttons == MsgButtons::kYesNo || buttons == MsgButtons::kYesNoCancel)
    box.setDefaultButton(QMessageBox::No);
  PointerWhileAsking pointer(waitDepth_ > 0);
  controls::RepaintWhenMapped(&box);
  switch (box.exec()) {
    case QMessageBox::Ok:
      return MsgResult::kOk;
    case QMessageBox::Yes:
      return MsgResult::kYes;
    case QMessageBox::No:
      return MsgResult::kNo;
    default:
      return MsgResult::kCancel;
  }
}

std::optional<ChosenFile> QtUserInteraction::ChooseFile(const FileDialogRequest& request) {
  QFileDialog dialog(OwnerWindow());
  const bool mustExist = (request.options & kFileMustExist) != 0;
  // A save-kind dialog that accepts only existing files is an open dialog here.
  dialog.setAcceptMode(request.save && !mustExist ? QFileDialog::AcceptSave
                                                  : QFileDialog::AcceptOpen);
  // A save request takes one name even when multiple selection is asked for.
  const bool several = (request.options & kAllowMultiSelect) != 0 && !request.save;
  dialog.setFileMode(several     ? QFileDialog::ExistingFiles
                     : mustExist ? QFileDialog::ExistingFile
                                 : QFileDialog::AnyFile);
  if (request.save && (request.options & kOverwritePrompt) == 0)
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // An open dialog says "Open" also when it may create the file it is given.
  if (dialog.acceptMode() == QFileDialog::AcceptOpen) dialog.setWindowTitle(QStringLiteral("Open"));
  // Has to come after the "Open" title above, so that a title given by the caller replaces it.
  if (!request.title.empty()) dialog.setWindowTitle(controls::ToQString(request.title));
  QString suffix = QString::fromStdString(request.defaultExtension);
  while (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
  dialog.setDefaultSuffix(suffix);
  const QStringList filters = QtFilters(request.filters);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (request.save) {
    // A bare name gets the extension of the type chosen, not always the first type's.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, suffix](const QString& filter) {
                       // A filter without a usable extension, such as "All (*)", falls back to the
                       // caller's default. The suffix is captured by value, already stripped of
                       // its leading dots.
                       QString chosen = SuffixOfFilter(filter);
                       dialog.setDefaultSuffix(chosen.isEmpty() ? suffix : chosen);
                     });
  }
  PointerWhileAsking pointer(waitDepth_ > 0);
  if (!request.initialName.empty()) dialog.selectFile(controls::PathToQString(request.initialName));

  // Only a No to creating the file goes round again. The same dialog object is shown once more, so
  // its settings remain; cancelling it ends the loop with an empty optional.
  for (;;) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    QString path = dialog.selectedFiles().first();
    if ((request.options & kCreatePrompt) != 0 && !QFileInfo::exists(path) &&
        !AskToCreate(&dialog, path))
      continue;
    // The first selected file always fills the single path and its extension. The list of paths
    // stays empty unless multiple selection is in effect, and then it holds the first file as
    // well.
    ChosenFile chosen{
        controls::PathToStdString(QDir::toNativeSeparators(path)), ExtensionOf(path), {}};
    if (several)
      for (const QString& each : dialog.selectedFiles())
        chosen.paths.push_back(controls::PathToStdString(QDir::toNativeSeparators(each)));
    return chosen;
  }
}

std::optional<std::string> QtUserInteraction::ChooseFolder(const std::string& title,
                                                           const std::string& startFolder) {
  QFileDialog dialog(nullptr, controls::ToQString(title), controls::PathToQString(startFolder));
  dialog.setFileMode(QFileDialog::Directory);
  PointerWhileAsking pointer(waitDepth_ > 0);
  // Cancelling and an empty selection look the same to the caller: an empty optional.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return controls::PathToStdString(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

void QtUserInteraction::BeginWaitCursor() {
  // The depth counts nested waits and moves in step with the cursor stack: two begins need two
  // ends before the normal pointer returns.
  ++waitDepth_;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUserInteraction::EndWaitCursor() {
  // An end without a begin is ignored; restoring here would pop an override cursor that this
  // object did not push, and the depth would turn negative.
  if (waitDepth_ == 0) return;
  --waitDepth_;
  QGuiApplication::restoreOverrideCursor();
}

}  // namespace tk6200::gui
