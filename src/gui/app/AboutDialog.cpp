#include "gui/app/AboutDialog.h"

#include <QLabel>
#include <string>

#include "gui/app/AppIcon.h"
#include "gui/app/ProgramVersion.h"

namespace tk6200::gui {
namespace {

constexpr int kIconId = 128;

QWidget* MakeIcon(const controls::TemplateControl&, QWidget* parent) {
  auto* icon = new QLabel(parent);
  icon->setPixmap(AppIconPixmap(32));
  return icon;
}

}  // namespace

const controls::DialogTemplate& AboutDialog::Template() {
  using controls::ControlKind;
  static const std::string versionLine = std::string("TK6200 Utility Version ") + kProgramVersion;
  static const controls::DialogTemplate table{
      "About TK6200",
      235,
      55,
      controls::DialogFrame::kSizing,
      {
          // An icon control keeps the icon's own size.
          {kIconId, ControlKind::kCustom, nullptr, 11, 17, 21, 20},
          {controls::kNoId, ControlKind::kLabel, versionLine.c_str(), 40, 12, 119, 8,
           controls::kGrowRight},
          {controls::kNoId, ControlKind::kLabel, kPublisherLine, 40, 28, 119, 8,
           controls::kGrowRight},
          {1, ControlKind::kDefPushButton, "OK", 178, 7, 50, 16, controls::kMoveRight},
      }};
  return table;
}

AboutDialog::AboutDialog(QWidget* parent) : controls::TemplateDialog(Template(), parent, MakeIcon) {
  if (QWidget* icon = Control(kIconId)) icon->resize(32, 32);
  OnClicked(1, [this] { accept(); });
}

}  // namespace tk6200::gui
