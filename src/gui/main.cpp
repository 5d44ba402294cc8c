/*
 * Starts the Qt application, reads the command line and hands the named files to the program's own
 * Application, whose result becomes the exit code.
 */
#include <QApplication>
#include <QCommandLineParser>

#include "gui/app/AppIcon.h"
#include "gui/app/Application.h"
#include "gui/app/ProgramVersion.h"
#include "gui/controls/QtText.h"

int main(int argc, char** argv) {
  // Comes first, because icons and windows need a running QApplication.
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tk6200-util"));
  QApplication::setApplicationVersion(QString::fromUtf8(tk6200::gui::kProgramVersion));
  QApplication::setWindowIcon(tk6200::gui::AppIcon());

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Prepares memory cards for the TK6200 recorder and handles its "
                     "recordings, profiles and play lists."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(
      QStringLiteral("FILE"),
      QStringLiteral("Profile collections (.kvprof), single profiles (.kvspro) and play lists "
                     "(.LST) to edit; card images to offer beside the removable cards."),
      QStringLiteral("[FILE...]"));
  // Ends the process itself for the help and version options and for unknown options, so the code
  // below runs only for a normal start.
  parser.process(app);

  std::vector<std::string> files;
  for (const QString& file : parser.positionalArguments())
    files.push_back(tk6200::controls::PathToStdString(file));
  // With no file named, the list is empty.
  return tk6200::gui::Application().Run(files);
}
