/*
 * Sorts the command line's files by extension and opens the matching window for each. Documents
 * are edited at once, in the order given, while other paths are gathered as card images for the
 * main window. Each editor runs modally, so the next file waits until it closes. All windows share
 * one QtUserInteraction that lives as long as Run.
 */
#include "gui/app/Application.h"

#include <QCoreApplication>
#include <algorithm>
#include <cctype>

#include "gui/app/AppIcon.h"
#include "gui/app/MainWindow.h"
#include "gui/app/QtUserInteraction.h"
#include "gui/playlist/PlayListDialog.h"
#include "gui/profiles/ProfileCollectionDialog.h"

namespace tk6200::gui {
namespace {

enum class Document { kNone, kCollection, kSingleProfile, kPlayList };

Document DocumentKind(const std::string& path) {
  const auto dot = path.find_last_of('.');
  const auto slash = path.find_last_of("/\\");
  // A dot in a folder name is no extension: "/cards.old/image" has its last dot before its last
  // slash and counts as kNone.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return Document::kNone;
  std::string extension = path.substr(dot + 1);
  // Makes "TOUR.LST" match "lst". The unsigned char matters because tolower is undefined for
  // negative values other than EOF.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == "kvprof") return Document::kCollection;
  if (extension == "kvspro") return Document::kSingleProfile;
  if (extension == "lst") return Document::kPlayList;
  return Document::kNone;
}

// Runs the editor of one document; a file that cannot be read is said so and not edited
// (saving the empty editor would replace it).
void EditDocument(Document kind, const std::string& path, UserInteraction& ui) {
  if (kind == Document::kPlayList) {
    PlayListDialog dialog(ui);
    dialog.setWindowIcon(AppIcon());
    if (std::string message = dialog.OpenPlayList(path); !message.empty()) {
      ui.MessageBox(message);
      return;
    }
    dialog.exec();
    return;
  }
  ProfileCollectionDialog dialog(ui);
  dialog.setWindowIcon(AppIcon());
  // The caller keeps kNone away, so whatever is not a collection here is a single profile.
  const std::string message = kind == Document::kCollection ? dialog.OpenCollection(path)
                                                            : dialog.StartWithSavedProfile(path);
  if (!message.empty()) {
    ui.MessageBox(message);
    return;
  }
  dialog.exec();
}

}  // namespace

int Application::Run(const std::vector<std::string>& files) {
  // The name settings would be kept under; the program never stores any.
  QCoreApplication::setOrganizationName(QStringLiteral("Orvanet Korvanel Application"));
  QtUserInteraction ui;
  std::vector<std::string> images;
  bool edited = false;
  for (const std::string& file : files) {
    const Document kind = DocumentKind(file);
    if (kind == Document::kNone) {
      images.push_back(file);
    } else {
      EditDocument(kind, file, ui);
      // Set even when the file could not be read: the user has seen the message, and no main
      // window follows.
      edited = true;
    }
  }
  // With no files at all, edited is false and the main window opens; with a play list and an
  // image, it opens after the editor closes.
  if (edited && images.empty()) return 0;
  MainWindow dialog(ui, images);
  dialog.setWindowIcon(AppIcon());
  dialog.exec();
  return 0;
}

}  // namespace tk6200::gui
