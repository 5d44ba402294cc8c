/*
 * Describes the About box as a table of controls that the TemplateDialog base receives together
 * with MakeIcon, the maker of the icon control.
 */
#include "gui/app/AboutDlg.h"

#include <QLabel>

#include "gui/app/AppIcon.h"

namespace tk6200::gui {
namespace {

constexpr int kIconId = 128;

QWidget* MakeIcon(const frmk::TemplateControl&, QWidget* parent) {
  auto* icon = new QLabel(parent);
  icon->setPixmap(AppIconPixmap(32));
  return icon;
}

}  // namespace

const frmk::DialogTemplate& CAboutDlg::Template() {
  using frmk::ControlKind;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const frmk::DialogTemplate table{
      "About TK6200",
      235,
      55,
      frmk::DialogFrame::Modal,
      {
          // An icon control keeps the icon's own size.
          {kIconId, ControlKind::Custom, nullptr, 11, 17, 21, 20},
          {frmk::kNoId, ControlKind::Label, "TK6200 Utility Version 1.5", 40, 12, 119, 8},
          {frmk::kNoId, ControlKind::Label, kPublisherLine, 40, 28, 119, 8},
          {1, ControlKind::DefPushButton, "OK", 178, 7, 50, 16},
      }};
  return table;
}

CAboutDlg::CAboutDlg(QWidget* parent) : frmk::TemplateDialog(Template(), parent, MakeIcon) {
  // Pixels, matching the 32-pixel pixmap, in place of the table's size.
  if (QWidget* icon = Control(kIconId)) icon->resize(32, 32);
  OnClicked(1, [this] { accept(); });
}

}  // namespace tk6200::gui
