// The control kit: typed access to buttons, lists and edit fields, and the edit
// field's character filter.
#include <QApplication>
#include <QTest>
#include <limits>

#include "gui/controls/Button.h"
#include "gui/controls/ComboBox.h"
#include "gui/controls/DialogUnits.h"
#include "gui/controls/LineEdit.h"

using tk6200::controls::Button;
using tk6200::controls::ComboBox;
using tk6200::controls::LineEdit;

class ControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void comboSelectionBytes_data();
  void comboSelectionBytes();
  void comboFillingKeepsNoSelection();
  void comboSelectByData();
  void comboSortedInsertion();
  void editFilterRefusesTypedCharacters();
  void editFilterLetsEverythingPassWithoutSet();
  void editInt64_data();
  void editInt64();
  void editSetInt64AndText();
  void editLimits();
  void buttonCheckStates();
  void checkBoxToggledByClick();
  void mulDivRounds_data();
  void mulDivRounds();
};

void ControlsTest::comboSelectionBytes_data() {
  QTest::addColumn<int>("data");
  QTest::addColumn<int>("expectedByte");
  QTest::newRow("small code") << 13 << 13;
  QTest::newRow("zero") << 0 << 0;
  QTest::newRow("255") << 255 << 255;
  QTest::newRow("above a byte") << 300 << 255;
  QTest::newRow("negative") << -1 << 255;
}

void ControlsTest::comboSelectionBytes() {
  QFETCH(int, data);
  QFETCH(int, expectedByte);
  ComboBox combo;
  combo.AddEntry(QStringLiteral("first"), 7);
  combo.AddEntry(QStringLiteral("tested"), data);
  QCOMPARE(combo.GetSelectedByte(), uint8_t{255});  // nothing selected yet
  QCOMPARE(combo.GetSelectedData(), std::numeric_limits<int32_t>::min());
  combo.setCurrentIndex(1);
  QCOMPARE(int(combo.GetSelectedByte()), expectedByte);
  QCOMPARE(combo.GetSelectedData(), data);
}

void ControlsTest::comboFillingKeepsNoSelection() {
  ComboBox combo;
  combo.AddEntry(QStringLiteral("a"), 1);
  combo.AddEntry(QStringLiteral("b"), 2);
  QCOMPARE(combo.currentIndex(), -1);
  combo.setCurrentIndex(1);
  combo.AddEntry(QStringLiteral("c"), 3);
  QCOMPARE(combo.currentIndex(), 1);
  combo.ResetContent();
  QCOMPARE(combo.count(), 0);
  combo.AddEntry(QStringLiteral("d"), 4);
  QCOMPARE(combo.currentIndex(), -1);
}

void ControlsTest::comboSelectByData() {
  ComboBox combo;
  combo.AddEntry(QStringLiteral("zero"), 0);
  combo.AddEntry(QStringLiteral("first five"), 5);
  combo.AddEntry(QStringLiteral("second five"), 5);
  QCOMPARE(combo.SelectByData(5), 1);
  QCOMPARE(combo.currentIndex(), 1);
  // No entry carries 9: the selection stays, the count comes back.
  QCOMPARE(combo.SelectByData(9), 3);
  QCOMPARE(combo.currentIndex(), 1);
  QCOMPARE(combo.SelectByData(0), 0);
  QCOMPARE(combo.GetSelectedData(), 0);
}

void ControlsTest::comboSortedInsertion() {
  ComboBox combo;
  combo.AddSorted(QStringLiteral("/tmp/b.img  "), QStringLiteral("/tmp/b.img"));
  combo.AddSorted(QStringLiteral("/dev/sdc1 CARD FAT32"), QStringLiteral("/dev/sdc1"));
  combo.AddSorted(QStringLiteral("/tmp/a.img X FAT32"), QStringLiteral("/tmp/a.img"));
  QCOMPARE(combo.itemText(0), QStringLiteral("/dev/sdc1 CARD FAT32"));
  QCOMPARE(combo.itemText(1), QStringLiteral("/tmp/a.img X FAT32"));
  QCOMPARE(combo.itemText(2), QStringLiteral("/tmp/b.img  "));
  QCOMPARE(combo.itemData(1).toString(), QStringLiteral("/tmp/a.img"));
  QCOMPARE(combo.currentIndex(), -1);
}

void ControlsTest::editFilterRefusesTypedCharacters() {
  LineEdit edit;
  edit.show();
  edit.SetAllowedChars(std::string("0123456789"));
  QTest::keyClicks(&edit, QStringLiteral("1a2"));
  QCOMPARE(edit.text(), QStringLiteral("12"));
  QTest::keyClick(&edit, Qt::Key_Backspace);
  QCOMPARE(edit.text(), QStringLiteral("1"));
  QTest::keyClicks(&edit, QStringLiteral(" 5"));
  QCOMPARE(edit.text(), QStringLiteral("15"));
  // Text from the program (and the clipboard) is not filtered.
  edit.SetText("abc");
  QCOMPARE(edit.GetText(), std::string("abc"));
  edit.insert(QStringLiteral("xyz"));
  QCOMPARE(edit.GetText(), std::string("abcxyz"));
  QCOMPARE(edit.GetAllowedChars().value_or(""), std::string("0123456789"));
}

void ControlsTest::editFilterLetsEverythingPassWithoutSet() {
  LineEdit edit;
  edit.show();
  edit.SetAllowedChars(std::string("0"));
  edit.SetAllowedChars(std::nullopt);
  QVERIFY(!edit.GetAllowedChars());
  QTest::keyClicks(&edit, QStringLiteral("a b-7"));
  QCOMPARE(edit.text(), QStringLiteral("a b-7"));
}

void ControlsTest::editInt64_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<qint64>("expected");
  QTest::newRow("empty") << QString() << qint64(std::numeric_limits<int64_t>::max());
  QTest::newRow("blank, sign, digits, letter") << QStringLiteral(" -42x") << qint64(-42);
  QTest::newRow("plus sign") << QStringLiteral("+17") << qint64(17);
  QTest::newRow("no digits") << QStringLiteral("abc") << qint64(0);
  QTest::newRow("only a blank") << QStringLiteral(" ") << qint64(0);
  QTest::newRow("largest") << QStringLiteral("9223372036854775807")
                           << qint64(std::numeric_limits<int64_t>::max());
  QTest::newRow("smallest") << QStringLiteral("-9223372036854775808")
                            << qint64(std::numeric_limits<int64_t>::min());
  // Only the first 22 characters count: three blanks and nineteen digits.
  QTest::newRow("cut after 22 characters")
      << QStringLiteral("   000000000000000000123") << qint64(1);
}

void ControlsTest::editInt64() {
  QFETCH(QString, text);
  QFETCH(qint64, expected);
  LineEdit edit;
  edit.setText(text);
  QCOMPARE(qint64(edit.GetInt64()), expected);
}

void ControlsTest::editSetInt64AndText() {
  LineEdit edit;
  edit.SetInt64(-42);
  QCOMPARE(edit.text(), QStringLiteral("-42"));
  edit.SetInt64(std::numeric_limits<int64_t>::min());
  QCOMPARE(edit.GetInt64(), std::numeric_limits<int64_t>::min());
  QCOMPARE(edit.SetText("hello"), 5);
  QCOMPARE(edit.GetText(), std::string("hello"));
  edit.SetText("");
  QCOMPARE(edit.GetText(), std::string());
}

void ControlsTest::editLimits() {
  LineEdit edit;
  edit.show();
  QCOMPARE(edit.SetLimit(4), 0);
  QCOMPARE(edit.SetLimit(3), 4);
  QCOMPARE(edit.GetLimit(), 3);
  QTest::keyClicks(&edit, QStringLiteral("abcdef"));
  QCOMPARE(edit.text(), QStringLiteral("abc"));
}

void ControlsTest::buttonCheckStates() {
  Button box(nullptr, Button::Kind::kCheckBox);
  QVERIFY(!box.IsChecked());
  box.SetChecked(2);
  QVERIFY(box.IsChecked());
  box.SetChecked(0);
  QVERIFY(!box.IsChecked());
  box.SetChecked(true);
  QVERIFY(box.IsChecked());
  box.SetChecked(false);
  QVERIFY(!box.IsChecked());

  // A push button has no check state.
  Button push;
  push.SetChecked(1);
  QVERIFY(!push.IsChecked());
}

void ControlsTest::checkBoxToggledByClick() {
  Button box(nullptr, Button::Kind::kCheckBox);
  box.setText(QStringLiteral("Add date and time before the orignal name."));
  box.resize(box.sizeHint());
  box.show();
  QTest::mouseClick(&box, Qt::LeftButton);
  QVERIFY(box.IsChecked());
  QTest::keyClick(&box, Qt::Key_Space);
  QVERIFY(!box.IsChecked());
  QVERIFY(!box.autoDefault());
}

void ControlsTest::mulDivRounds_data() {
  QTest::addColumn<int>("value");
  QTest::addColumn<int>("numerator");
  QTest::addColumn<int>("denominator");
  QTest::addColumn<int>("expected");
  QTest::newRow("exact") << 8 << 6 << 4 << 12;
  QTest::newRow("half rounds up") << 1 << 6 << 4 << 2;   // 1.5
  QTest::newRow("below half") << 1 << 5 << 4 << 1;       // 1.25
  QTest::newRow("above half") << 3 << 5 << 4 << 4;       // 3.75
  QTest::newRow("negative half") << -1 << 6 << 4 << -2;  // -1.5
  QTest::newRow("large") << 320 << 7 << 4 << 560;
}

void ControlsTest::mulDivRounds() {
  QFETCH(int, value);
  QFETCH(int, numerator);
  QFETCH(int, denominator);
  QFETCH(int, expected);
  QCOMPARE(tk6200::controls::MulDiv(value, numerator, denominator), expected);
}

QTEST_MAIN(ControlsTest)
#include "ControlsTest.moc"
