// Logs that are no ordinary files, or that are an earlier run's side file:
// the window says so in red, stays usable and touches no file it should not.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTest>

#include "decoder/decode_run.h"
#include "decoder/side_files.h"
#include "window_test_support.h"

using namespace orva::testing;

namespace {

// A file by the bytes of its name, which QFile cannot open when they are not UTF-8.
QByteArray Bytes(const std::string& path) {
  QByteArray bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
  ::close(fd);
  return bytes;
}

}  // namespace

class TestHostileLogs : public QObject {
  Q_OBJECT

 private slots:
  void init() { dir_ = std::make_unique<QTemporaryDir>(); }

  // A named pipe or an endless device would hold the window for ever: it is
  // refused at once, in red, and no side file is made for it.
  void endlessLogIsRefused_data() {
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("what");
    QTest::newRow("named pipe") << "fifo"
                                << "a named pipe";
    QTest::newRow("/dev/zero") << "/dev/zero"
                               << "a device or special file";
  }

  void endlessLogIsRefused() {
    QFETCH(QString, log);
    QFETCH(QString, what);
    if (!log.startsWith(QLatin1Char('/'))) {
      log = dir_->filePath(log);
      QCOMPARE(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
    }
    WindowUnderTest w;

    // A window that waited in the opening would never return from here: the
    // test's time limit catches that, no clock is read.
    w.open(log);

    const PaneContent pane = ReadPane(w.pane());
    const QString message =
        QStringLiteral("Cannot open the log %1: it is %2, not a regular file").arg(log, what);
    QVERIFY2(pane.text.startsWith(message), qPrintable(pane.text));
    QCOMPARE(pane.colours, Repeat(QLatin1Char('R'), pane.text));
    QVERIFY(!QFileInfo::exists(log.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".raw")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/dev/zero.raw")));
    QCOMPARE(QDir(dir_->path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             log.startsWith(dir_->path()) ? QStringList{QStringLiteral("fifo")} : QStringList{});

    // Still responsive: the next log is decoded as usual.
    const QString good = WriteFile(dir_->filePath(QStringLiteral("good.txt")), FrameLines(2));
    w.open(good);
    QCOMPARE(w.frames(), QStringList({"1", "2"}));
  }

  // The desktop offers the program for any text file, an earlier run's TLM
  // file too. Its lines name no spacecraft: the RAW file beside it stays.
  void openingASideFileKeepsItsSibling() {
    const QByteArray raw = FrameLines(3);
    const QByteArray tlm = QByteArray::fromStdString(orva::TlmHeaderLine1()) + "\r\n" +
                           QByteArray(54, '=') + "\r\n\r\nT#001,1,200,050,000,255,00110000\r\n";
    const QString rawPath = WriteFile(dir_->filePath(QStringLiteral("pass.raw")), raw);
    const QString tlmPath = WriteFile(dir_->filePath(QStringLiteral("pass.tlm")), tlm);
    WindowUnderTest w;

    w.open(tlmPath);

    QCOMPARE(ReadFile(rawPath), raw);
    QCOMPARE(ReadFile(tlmPath), tlm);
    const PaneContent pane = ReadPane(w.pane());
    QVERIFY2(pane.text.contains(QLatin1StringView(orva::kNoFramesMessage)), qPrintable(pane.text));
    QVERIFY2(pane.text.endsWith(QStringLiteral("\nNo line was accepted, so no side file was "
                                               "written; earlier ones were left as they were.")),
             qPrintable(pane.text));
    QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"pass.raw", "pass.tlm"}));
  }

  // pass.raw is a link to pass.tlm: the run says what it found instead of
  // blaming another run, writes the TLM file and leaves the link as it is.
  void rawFileLinkedToTheTlmFile() {
    const QByteArray bytes = FrameLines(1);
    const QString log = WriteFile(dir_->filePath(QStringLiteral("pass.txt")), bytes);
    const QString raw = dir_->filePath(QStringLiteral("pass.raw"));
    QVERIFY(QFile::link(QStringLiteral("pass.tlm"), raw));
    WindowUnderTest w;

    w.open(log);

    const PaneContent pane = ReadPane(w.pane());
    QVERIFY2(pane.text.startsWith(QStringLiteral("Cannot write the RAW file %1: it is a symbolic "
                                                 "link, which a run never writes through\n")
                                      .arg(raw)),
             qPrintable(pane.text));
    QCOMPARE(QFileInfo(raw).symLinkTarget(), dir_->filePath(QStringLiteral("pass.tlm")));
    QVERIFY(ReadFile(dir_->filePath(QStringLiteral("pass.tlm")))
                .endsWith("T#001,1,200,050,000,255,00110000\r\n"));
    QCOMPARE(w.frames(), QStringList({"1"}));
  }

  // A name that is not UTF-8 reaches the window with U+FFFD in it; the file is
  // still found, and its side files get the same bytes in their names.
  void nameThatIsNotUtf8() {
    const std::string folder = QFile::encodeName(dir_->path()).toStdString();
    const std::string log = folder + "/bad\xFF.txt";
    const QByteArray bytes = FrameLines(2);
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(fd);
    const QString shown = dir_->path() + QStringLiteral("/bad\uFFFD.txt");
    WindowUnderTest w;

    w.open(shown);

    QCOMPARE(w.frames(), QStringList({"1", "2"}));
    QCOMPARE(w.text(QStringLiteral("Text3_1")), shown);
    QCOMPARE(Bytes(folder + "/bad\xFF.raw"), bytes);
    QVERIFY(Bytes(folder + "/bad\xFF.tlm").endsWith("T#002,2,200,050,000,255,00110000\r\n"));
  }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(TestHostileLogs)
#include "test_hostile_logs.moc"
