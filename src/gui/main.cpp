#include <QApplication>
#include <QCommandLineParser>

#include "gui/app/AppIcon.h"
#include "gui/app/TK6200App.h"
#include "gui/controls/QtText.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tk6200-util"));
  QApplication::setApplicationVersion(QStringLiteral("1.5"));
  QApplication::setWindowIcon(tk6200::gui::AppIcon());

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Prepares memory cards for the TK6200 recorder and handles its "
                     "recordings, profiles and play lists."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("IMAGE"),
                               QStringLiteral("Card images to offer beside the removable cards."),
                               QStringLiteral("[IMAGE...]"));
  parser.process(app);

  std::vector<std::string> images;
  for (const QString& image : parser.positionalArguments())
    images.push_back(frmk::PathToStdString(image));
  return tk6200::gui::CTK6200App().InitInstance(images);
}
