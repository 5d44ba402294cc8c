#include <QTest>
class PlayListTest : public QObject {
  Q_OBJECT
};
QTEST_MAIN(PlayListTest)
#include "PlayListTest.moc"
