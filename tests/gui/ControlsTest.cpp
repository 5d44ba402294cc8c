// The control kit: the drop-down list that keeps "no selection" and carries item data, and
// the dialog-unit arithmetic.
#include <QApplication>
#include <QTest>
#include <limits>

#include "gui/controls/ComboBox.h"
#include "gui/controls/DialogUnits.h"

using tk6200::controls::ComboBox;

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds.
class ControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void comboSelectionBytes_data();
  void comboSelectionBytes();
  void comboFillingKeepsNoSelection();
  void comboSelectByData();
  void comboSortedInsertion();
  void mulDivRounds_data();
  void mulDivRounds();
};

// Values outside 0 to 255 are read as the byte 255, so 300 and -1 give the same byte as a real
// 255.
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
  // 255 also stands for "nothing selected", so the byte alone cannot tell these cases apart.
  // GetSelectedData can: it returns the full value, or the smallest int32_t without a selection.
  QCOMPARE(combo.GetSelectedByte(), uint8_t{255});  // nothing selected yet
  QCOMPARE(combo.GetSelectedData(), std::numeric_limits<int32_t>::min());
  combo.setCurrentIndex(1);
  QCOMPARE(int(combo.GetSelectedByte()), expectedByte);
  QCOMPARE(combo.GetSelectedData(), data);
}

// A plain QComboBox selects the first entry added to an empty list; this one must stay at -1 until
// something is chosen. Later additions keep an existing choice, and ResetContent drops it, so
// refilling starts without one again.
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
  // Two entries carry 5 and the first of them, at index 1, wins. A result equal to the count means
  // "not found", so callers compare with count() and not with -1.
  QCOMPARE(combo.SelectByData(5), 1);
  QCOMPARE(combo.currentIndex(), 1);
  // No entry carries 9: the selection stays, the count comes back.
  QCOMPARE(combo.SelectByData(9), 3);
  QCOMPARE(combo.currentIndex(), 1);
  QCOMPARE(combo.SelectByData(0), 0);
  QCOMPARE(combo.GetSelectedData(), 0);
}

// Entries go in as b, sdc1, a and must come out ordered by text: sdc1, a, b. Each path has to move
// with its text, trailing spaces are kept, and inserting selects nothing.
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

// The result is value * numerator / denominator, rounded to the nearest integer with halves going
// away from zero: 1 * 6 / 4 is 1.5 and gives 2, while -1.5 gives -2. Plain integer division would
// cut these to 1 and -1.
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
