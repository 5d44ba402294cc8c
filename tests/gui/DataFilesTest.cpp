#include <QTest>
class DataFilesTest : public QObject {
  Q_OBJECT
};
QTEST_MAIN(DataFilesTest)
#include "DataFilesTest.moc"
