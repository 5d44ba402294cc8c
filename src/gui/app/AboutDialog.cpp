/*
 * Builds the About box in its constructor: an icon on the left, two lines of text in the middle
 * and OK on the right, held by a grid. Clicking OK accepts the dialog, which ends a modal exec().
 */
#include "gui/app/AboutDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "gui/app/AppIcon.h"
#include "gui/app/ProgramVersion.h"
#include "gui/controls/DialogUnits.h"

namespace tk6200::gui {

AboutDialog::AboutDialog(QWidget* parent) : controls::LaidOutDialog(parent) {
  setWindowTitle(QStringLiteral("About TK6200"));
  const controls::DialogUnits units(font());

  // The icon keeps its own size.
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon"));
  icon->setAccessibleName(QStringLiteral("TK6200"));
  icon->setPixmap(AppIconPixmap(32));
  icon->setFixedSize(32, 32);
  version_ = new QLabel(
      QStringLiteral("TK6200 Utility Version ") + QString::fromUtf8(kProgramVersion), this);
  version_->setObjectName(QStringLiteral("versionLabel"));
  publisher_ = new QLabel(QString::fromUtf8(kPublisherLine), this);
  publisher_->setObjectName(QStringLiteral("publisherLabel"));
  for (QLabel* label : {version_, publisher_}) label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("okButton"));
  ok_->setAccessibleName(ok_->text());
  // Dialog units follow the font, so the button grows with its text, whereas the icon above is
  // fixed in pixels.
  ok_->setFixedSize(units.ToPixels(50, 16));
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, [this] { accept(); });

  // The texts take the room the box is given; OK stays at the top right.
  auto* grid = new QGridLayout(this);
  // Icon and button span both text rows, so neither pushes the two lines apart.
  grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
  grid->addWidget(version_, 0, 1);
  grid->addWidget(publisher_, 1, 1);
  grid->addWidget(ok_, 0, 2, 2, 1, Qt::AlignTop);
  grid->setColumnStretch(1, 1);
  // Spare height goes to the publisher's row, which keeps the version line at the top.
  grid->setRowStretch(1, 1);
  grid->setHorizontalSpacing(units.X(8));
  SetDefaultSize(235, 55);
  ok_->setFocus(Qt::OtherFocusReason);
}

AboutDialog::~AboutDialog() = default;

}  // namespace tk6200::gui
