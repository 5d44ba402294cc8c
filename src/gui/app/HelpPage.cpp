/*
 * Lays out a resizable help window: a text browser showing the given HTML above a Close button.
 */
#include "gui/app/HelpPage.h"

#include <QDialogButtonBox>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tk6200::gui {

HelpPage::HelpPage(const QString& title, const QString& html, QWidget* parent) : QDialog(parent) {
  setWindowTitle(title);
  auto* text = new QTextBrowser(this);
  text->setObjectName(QStringLiteral("helpText"));
  text->setHtml(html);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Close has the reject role in a QDialogButtonBox, so it arrives as rejected, never as accepted.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addWidget(buttons);
  setMinimumSize(320, 240);
  resize(520, 440);
}

}  // namespace tk6200::gui
