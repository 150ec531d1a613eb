/*
 * Qt Test cases that drive the decoder window through faults in its input and output: unreadable
 * logs, side-file paths that are folders, locked or equal to the log, writes refused part-way, a
 * 16 MiB line, arbitrary bytes and odd line ends. After each run they check the pane's text with a
 * colour code per character, the frame list and the exact contents of the test folder. init gives
 * each test function, and each data row, a fresh temporary folder. Snapshot and Difference compare
 * every entry in that folder with an expected map. Expected builds the pane text, and FailingDisk
 * replaces the output file factory so that one side file refuses writes after a set count. Most
 * tests end with checkNextRunWorks, which opens a good log in a subfolder to show that the window
 * recovered.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "../file_size_limit.h"
#include "decoder/side_files.h"
#include "window_test_support.h"

using namespace orva::testing;

namespace {

// The expected start of every TLM file: the line from TlmHeaderLine1, CRLF, a row of 54 '=', CRLF
// and an empty line.
const QByteArray kTlmHeader =
    QByteArray::fromStdString(orva::TlmHeaderLine1()) + "\r\n" + QByteArray(54, '=') + "\r\n\r\n";

// Every entry under a folder by its relative path, with its bytes; a folder
// stands as kFolder.
using Folder = QMap<QString, QByteArray>;
const QByteArray kFolder = "<folder>";

Folder Snapshot(const QString& root) {
  Folder entries;
  const QDir base(root);
  // Hidden and System are included so that no entry escapes the comparison, and Subdirectories
  // walks nested folders such as next/ and set.2/. Keys are relative paths, for example
  // "next/good.raw".
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info = it.nextFileInfo();
    entries.insert(base.relativeFilePath(info.filePath()),
                   info.isDir() ? kFolder : ReadFile(info.filePath()));
  }
  return entries;
}

// The first difference, or "" when the folder holds exactly what is expected.
QString Difference(const Folder& got, const Folder& want) {
  // QMap keeps its keys sorted, so the same set of names gives equal lists. Any extra or missing
  // entry is reported with both lists in full.
  if (got.keys() != want.keys()) {
    return QStringLiteral("entries [%1], expected [%2]")
        .arg(got.keys().join(QStringLiteral(", ")), want.keys().join(QStringLiteral(", ")));
  }
  for (auto it = want.begin(); it != want.end(); ++it) {
    // The key sets are equal by now, so this lookup always finds an entry.
    const QByteArray& bytes = got[it.key()];
    if (bytes == it.value()) continue;
    // The index of the first differing byte. "abcX" against "abcY" gives 3, and when one array is
    // a prefix of the other it gives the shorter length.
    qsizetype at = 0;
    while (at < bytes.size() && at < it.value().size() && bytes[at] == it.value()[at]) ++at;
    return QStringLiteral("%1: %2 bytes, expected %3; first difference at byte %4: \"%5\"")
        .arg(it.key())
        .arg(bytes.size())
        .arg(it.value().size())
        .arg(at)
        .arg(QString::fromLatin1(bytes.mid(at, 40).toPercentEncoding(" ")));
  }
  return QString();
}

// The text the pane should gain, with one colour code per character as
// ReadPane gives it.
struct Expected {
  PaneContent pane;
  Expected& blue(const QString& text) { return add(text, QLatin1Char('B')); }
  Expected& red(const QString& text) { return add(text, QLatin1Char('R')); }
  // The text and the colour string grow by the same length, which keeps them aligned character for
  // character for the comparison in checkPane.
  Expected& add(const QString& text, QChar code) {
    pane.text += text;
    pane.colours += Repeat(code, text);
    return *this;
  }
};

// What the pane shows for the lines of an ASCII log.
QString Echo(const QByteArray& lines) {
  QString echo;
  // Splits on LF, drops empty pieces and one trailing CR from each, and ends each line with '\n'.
  // For example "a\r\nb\r\n" gives "a\nb\n", so blank log lines are expected not to be echoed.
  for (const QByteArray& line : lines.split('\n')) {
    if (!line.isEmpty())
      echo += QString::fromLatin1(line.chopped(line.endsWith('\r') ? 1 : 0)) + '\n';
  }
  return echo;
}

// Lines that all have the same length, so that how many whole lines fit into
// a number of bytes is plain arithmetic. The first carries a report.
QByteArray EqualLines(int count, int length) {
  QByteArray log;
  for (int i = 0; i < count; ++i) {
    QByteArray line = i == 0 ? QByteArray("ORVA-1>APRS:T#001,100,2,3,4,5,00000000 ")
                             : "ORVA-1>APRS:>beacon " + QByteArray::number(i) + " ";
    // Lines are padded with '.' to the length, plus CRLF. With length 98 each line takes exactly
    // 100 bytes. leftJustified does not cut a longer line.
    log += line.leftJustified(length, '.') + "\r\n";
  }
  return log;
}

// Side files on the disk whose writes start failing after okWrites, as when
// the disk fills up or goes away during a run. Only the file whose name ends
// in `extension` fails.
class FailingDisk final : public orva::OutputFileFactory {
 public:
  FailingDisk(std::string extension, int okWrites)
      : extension_(std::move(extension)), okWrites_(okWrites) {}

  std::unique_ptr<orva::OutputFile> Create(const std::string& path, std::string* error) override {
    // The real disk file is opened first. A failed open, or a path without the extension, is
    // returned unchanged, so only the named side file is wrapped.
    auto file = orva::DiskFiles().Create(path, error);
    if (!file || !path.ends_with(extension_)) return file;
    return std::make_unique<File>(std::move(file), okWrites_);
  }

 private:
  class File final : public orva::OutputFile {
   public:
    File(std::unique_ptr<orva::OutputFile> disk, int okWrites)
        : disk_(std::move(disk)), okWrites_(okWrites) {}
    bool Write(std::string_view bytes) override {
      // Post-decrement: with okWrites 1 the first Write reaches the disk and every later one is
      // refused.
      if (okWrites_-- > 0) return disk_->Write(bytes);
      refused_ = true;
      return false;
    }
    bool Close() override { return disk_->Close(); }
    std::string errorText() const override {
      // Once a write is refused the reason is the ENOSPC text, "No space left on device", which
      // the expected message in sideFileFailsDuringTheRun contains.
      return refused_ ? std::strerror(ENOSPC) : disk_->errorText();
    }

   private:
    std::unique_ptr<orva::OutputFile> disk_;
    int okWrites_;
    bool refused_ = false;
  };

  std::string extension_;
  int okWrites_;
};

}  // namespace

class FaultsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // Replacing the previous QTemporaryDir deletes it and its files, so no test sees another's
    // entries.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
  }

  void unreadableLogTouchesNothing_data() {
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("reason");
    QTest::newRow("log is a folder") << true << "Is a directory";
    QTest::newRow("log gone after the dialog") << false << "No such file or directory";
  }

  void unreadableLogTouchesNothing() {
    QFETCH(bool, folder);
    QFETCH(QString, reason);
    WindowUnderTest w;
    // A good log is open first, so the test can check that a failed open keeps its frames 1 to 3.
    w.open(WriteFile(path("earlier.txt"), FrameLines(3)));
    const QString log = path("pass.txt");
    // Side files from an earlier run that must survive the failed open byte for byte.
    WriteFile(path("pass.tlm"), "tlm of an earlier run\r\n");
    WriteFile(path("pass.raw"), "raw of an earlier run\r\n");
    if (folder) {
      QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("pass.txt")));
    } else {
      WriteFile(log, FrameLines(2));
    }
    // The snapshot is taken before the open. In the vanishing case pass.txt is dropped because the
    // chooser deletes it.
    Folder expected = Snapshot(dir_->path());
    if (!folder) expected.remove(QStringLiteral("pass.txt"));
    // The chooser deletes the log after it has been picked and before it is read, then returns the
    // next queued answer.
    w.window->SetFileChooser([&](QWidget*) {
      if (!folder) QFile::remove(log);
      return w.answers.takeFirst();
    });
    const PaneContent before = ReadPane(w.pane());

    w.open(log);

    const Expected pane = Expected{before}.red("Cannot open the log " + log + ": " + reason + "\n");
    checkPane(w, pane);
    // The file name box is expected to show the new path, while the frames stay those of
    // earlier.txt.
    QCOMPARE(w.text(QStringLiteral("Text3_1")), log);
    QCOMPARE(w.frames(), QStringList({"1", "2", "3"}));
    checkFolder(expected);
    checkNextRunWorks(w);
  }

  void sideFileNotWritten_data() {
    QTest::addColumn<QString>("logName");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("message");
    QTest::newRow("TLM path is a folder") << "pass.txt"
                                          << "pass.tlm"
                                          << "Cannot write the TLM file %1: Is a directory\n";
    QTest::newRow("RAW path is a folder") << "pass.txt"
                                          << "pass.raw"
                                          << "Cannot write the RAW file %1: Is a directory\n";
    QTest::newRow("log named pass.raw")
        << "pass.raw"
        << "pass.raw"
        << "The RAW file was not written: its name %1 is the log itself, which is left "
           "untouched.\n";
    QTest::newRow("log named pass.tlm")
        << "pass.tlm"
        << "pass.tlm"
        << "The TLM file was not written: its name %1 is the log itself, which is left "
           "untouched.\n";
  }

  void sideFileNotWritten() {
    QFETCH(QString, logName);
    QFETCH(QString, refused);
    QFETCH(QString, message);
    // The ORVA-2 line belongs to another designator and is left out of the echo and the RAW file.
    // The beacon is kept in RAW but, having no report, not in TLM.
    const QByteArray bytes =
        "ORVA-1>APRS:T#001,100,2,3,4,5,00000000\r\n"
        "ORVA-2>APRS:T#002,1,2,3,4,5,00000000\r\n"
        "ORVA-1>APRS:>beacon\r\n"
        "ORVA-1>APRS:T#003,1,2,3,4,5,10000000\r\n";
    const QByteArray accepted =
        "ORVA-1>APRS:T#001,100,2,3,4,5,00000000\r\n"
        "ORVA-1>APRS:>beacon\r\n"
        "ORVA-1>APRS:T#003,1,2,3,4,5,10000000\r\n";
    const QString log = WriteFile(path(logName), bytes);
    // A folder takes the refused side file's name, unless the log itself bears that name.
    if (refused != logName) QVERIFY(QDir(dir_->path()).mkdir(refused));
    Folder expected = {
        {logName, bytes},
        {"pass.raw", accepted},
        {"pass.tlm", kTlmHeader + "T#001,100,2,3,4,5,00000000\r\n"
                                  "T#003,1,2,3,4,5,10000000\r\n"},
    };
    // The refused entry is either the untouched log or the folder that blocked it.
    expected[refused] = refused == logName ? bytes : kFolder;
    WindowUnderTest w;

    w.open(log);

    checkPane(w, Expected{}.red(message.arg(path(refused))).blue(Echo(accepted)));
    QCOMPARE(w.frames(), QStringList({"1", "2"}));
    QCOMPARE(w.text(QStringLiteral("Text3_0")), QStringLiteral("T#001,100,2,3,4,5,00000000"));
    QCOMPARE(w.text(QStringLiteral("Text1_1")), QStringLiteral("13.85"));
    checkFolder(expected);
    checkNextRunWorks(w);
  }

  // orva-decode --follow (or a second window) is writing pass.raw meanwhile.
  void sideFileLockedByAnotherRun() {
    const QByteArray bytes = "ORVA-1>APRS:T#001,100,2,3,4,5,00000000\r\n";
    const QString log = WriteFile(path("pass.txt"), bytes);
    const QString raw = WriteFile(path("pass.raw"), "another run's line\r\n");
    // The lock file beside pass.raw is held with an exclusive non-blocking flock, so the window
    // finds it held during open.
    const std::string lock = orva::SideFileLockPath(QFile::encodeName(raw).toStdString());
    const int other = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    QVERIFY(other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) == 0);
    WindowUnderTest w;

    w.open(log);
    ::unlink(lock.c_str());  // as the other run does when it is done
    ::close(other);

    checkPane(w, Expected{}
                     .red(QStringLiteral("The RAW file %1 was not written: another run is writing "
                                         "it, so it was left untouched.\n")
                              .arg(raw))
                     .blue(Echo(bytes)));
    QCOMPARE(w.frames(), QStringList({"1"}));
    checkFolder(Folder{{"pass.txt", bytes},
                       {"pass.raw", "another run's line\r\n"},
                       {"pass.tlm", kTlmHeader + "T#001,100,2,3,4,5,00000000\r\n"}});
    checkNextRunWorks(w);
  }

  // The side-file layer refuses a write part-way through the run.
  void sideFileFailsDuringTheRun_data() {
    QTest::addColumn<QString>("failing");
    QTest::newRow("RAW") << "raw";
    QTest::newRow("TLM") << "tlm";
  }

  void sideFileFailsDuringTheRun() {
    QFETCH(QString, failing);
    QByteArray bytes;
    QByteArray reports;
    // 2000 reports with sequence numbers wrapping at 1000, each padded with 70 dashes, over 200 KB
    // in all.
    for (int i = 1; i <= 2000; ++i) {
      const QByteArray report = "T#" + QByteArray::number(i % 1000).rightJustified(3, '0') + "," +
                                QByteArray::number(i) + ",2,3,4,5,00000000 " + QByteArray(70, '-');
      bytes += "ORVA-1>APRS:" + report + "\r\n";
      reports += report + "\r\n";
    }
    const QString log = WriteFile(path("pass.txt"), bytes);
    const QString file = WriteFile(path("pass." + failing), "an earlier run's line\r\n");
    // One write succeeds and every later write to that side file is refused.
    FailingDisk disk("." + failing.toStdString(), 1);
    WindowUnderTest w;
    w.window->SetOutputFiles(&disk);

    w.open(log);

    const QString message = "Writing the " + failing.toUpper() + " file " + file +
                            " failed: No space left on device; any earlier file of that name was "
                            "left as it was.\n";
    checkMessageDuringRun(w, message, Echo(bytes));
    // The refused side file does not stop the decode: all 2000 frames are still listed.
    QCOMPARE(w.frameList()->count(), 2000);

    const QByteArray tlm = kTlmHeader + reports;
    const QByteArray earlier = "an earlier run's line\r\n";
    // The failing file keeps its earlier line and the other side file is complete. RAW equals the
    // log because every line is ORVA-1's.
    checkFolder({{"pass.txt", bytes},
                 {"pass.raw", failing == QLatin1String("raw") ? earlier : bytes},
                 {"pass.tlm", failing == QLatin1String("tlm") ? earlier : tlm}});

    // The window goes back to real files before the recovery run, which reads next/good.raw from
    // the disk.
    w.window->SetOutputFiles(nullptr);
    checkNextRunWorks(w);
  }

  // The kernel itself refuses a write part-way (a file-size limit): the RAW
  // file of the earlier run stays as it was, and the message gives the reason.
  void cutShortWriteKeepsTheEarlierFile() {
    constexpr int kLine = 98;
    constexpr int kLimit = 100050;
    const QByteArray bytes = EqualLines(3000, kLine);
    const QString log = WriteFile(path("pass.txt"), bytes);
    WriteFile(path("pass.raw"), "an earlier run's line\r\n");
    WindowUnderTest w;
    {
      // The limit holds only during the open and ends with this scope, before the checks write
      // their own files.
      orva::testing::FileSizeLimit limit(kLimit);
      w.open(log);
    }

    checkMessageDuringRun(w,
                          "Writing the RAW file " + path("pass.raw") +
                              " failed: File too large (the file-size limit was reached); any "
                              "earlier file of that name was left as it was.\n",
                          Echo(bytes));
    QCOMPARE(w.frames(), QStringList({"1"}));
    checkFolder({{"pass.txt", bytes},
                 {"pass.raw", "an earlier run's line\r\n"},
                 {"pass.tlm", kTlmHeader + bytes.mid(12, kLine - 12) + "\r\n"}});
    checkNextRunWorks(w);
  }

  void logNameWithoutDot_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain folder") << "";
    QTest::newRow("folder with a dot") << "set.2/";
  }

  void logNameWithoutDot() {
    QFETCH(QString, folder);
    // A folder whose name has a dot holds a log whose name has none. The side files must be
    // set.2/pass.raw and set.2/pass.tlm, named from the file and not from the path.
    if (!folder.isEmpty()) QVERIFY(QDir(dir_->path()).mkdir(folder));
    const QByteArray bytes = "ORVA-1>APRS:T#001,100,2,3,4,5,00000000\r\n";
    WindowUnderTest w;

    w.open(WriteFile(path(folder + "pass"), bytes));

    checkPane(w, Expected{}.blue(Echo(bytes)));
    QCOMPARE(w.frames(), QStringList({"1"}));
    Folder expected = {{folder + "pass", bytes},
                       {folder + "pass.raw", bytes},
                       {folder + "pass.tlm", kTlmHeader + "T#001,100,2,3,4,5,00000000\r\n"}};
    // chopped(1) drops the trailing slash, giving the folder's own entry "set.2".
    if (!folder.isEmpty()) expected.insert(folder.chopped(1), kFolder);
    checkFolder(expected);
    checkNextRunWorks(w);
  }

  void reportsBeyondTheFrameLimit_data() {
    QTest::addColumn<int>("reports");
    QTest::addColumn<QString>("message");
    // The count beyond the limit is the reports minus 2500: 2501 gives 1, and 100000 gives 97500.
    QTest::newRow("2,501") << 2501
                           << "1 report lay beyond the 2500-frame limit: it was echoed and "
                              "written to the side files, but not listed.\n";
    QTest::newRow("100,000") << 100000
                             << "97500 reports lay beyond the 2500-frame limit: they were "
                                "echoed and written to the side files, but not listed.\n";
  }

  void reportsBeyondTheFrameLimit() {
    QFETCH(int, reports);
    QFETCH(QString, message);
    const QByteArray bytes = FrameLines(reports);
    WindowUnderTest w;

    w.open(WriteFile(path("pass.txt"), bytes));

    // The pane keeps its latest lines only.
    const QStringList lines = Expected{}.blue(Echo(bytes)).red(message).pane.text.split('\n');
    const QString kept = lines.mid(std::max<qsizetype>(0, lines.size() - w.pane()->lineLimit()))
                             .join(QLatin1Char('\n'));
    // The message ends the pane, so the blue part is the kept text minus the message's length.
    checkPane(w, Expected{}.blue(kept.left(kept.size() - message.size())).red(message));
    QCOMPARE(w.frameList()->count(), 2500);
    QCOMPARE(w.frameList()->itemText(2499), QStringLiteral("2500"));
    QCOMPARE(w.text(QStringLiteral("Text2")), QStringLiteral("#1/2500"));
    QCOMPARE(w.text(QStringLiteral("Text3_0")), QStringLiteral("T#001,1,200,050,000,255,00110000"));
    QCOMPARE(w.chart()->rowCount(), 2500);
    QByteArray tlm = kTlmHeader;
    // Splitting on LF leaves each line's CR. The part from "T#" on, plus '\n', is therefore the
    // report with CRLF.
    for (const QByteArray& line : bytes.split('\n')) {
      if (!line.isEmpty()) tlm += line.mid(line.indexOf("T#")) + '\n';
    }
    checkFolder({{"pass.txt", bytes}, {"pass.raw", bytes}, {"pass.tlm", tlm}});
    checkNextRunWorks(w);
  }

  void lineOfSixteenMegabytes() {
    // Grows from 27 bytes by 16 until it reaches 16 MiB: 27 + 1048575 × 16 = 16777227 bytes, and
    // 16777239 with the 12-byte prefix.
    QByteArray report = "T#001,100,2,3,4,5,00000000,";
    while (report.size() < 16 * 1024 * 1024) report += "0123456789abcdef";
    const QByteArray line = "ORVA-1>APRS:" + report;
    WindowUnderTest w;

    // The log has no line end, yet RAW and TLM are expected to end the line with CRLF.
    w.open(WriteFile(path("pass.txt"), line));

    // The pane shows the line's first 64 KiB; RAW and TLM keep every byte.
    const qsizetype shownBytes = 64 * 1024;
    checkPane(
        w, Expected{}.blue(QString::fromLatin1(line.left(shownBytes)) +
                           QStringLiteral(" … (%1 more bytes)\n").arg(line.size() - shownBytes)));
    QCOMPARE(w.frames(), QStringList({"1"}));
    QCOMPARE(w.text(QStringLiteral("Text1_1")), QStringLiteral("13.85"));
    // The box holds a limited number of characters; the cut is marked.
    const QString shown = w.text(QStringLiteral("Text3_0"));
    const int room = w.find<QLineEdit>(QStringLiteral("Text3_0"))->maxLength();
    QCOMPARE(shown.size(), room);
    // The box shows room − 1 characters and then U+2026, so the cut is visible at the maxLength
    // the window gave it.
    QCOMPARE(shown, QString::fromLatin1(report.left(room - 1)) + QChar(0x2026));
    checkFolder({{"pass.txt", line},
                 {"pass.raw", line + "\r\n"},
                 {"pass.tlm", kTlmHeader + report + "\r\n"}});
    checkNextRunWorks(w);
  }

  void bytesOfAnyValue_data() {
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<QString>("shown");
    QByteArray every;
    for (int b = 0; b < 256; ++b) {
      // Every byte value except CR and LF, 254 in all, so the tail stays one line.
      if (b != '\r' && b != '\n') every += char(b);
    }
    QTest::newRow("NUL bytes") << QByteArray("\0a\0\0b\0", 6)
                               << QString::fromLatin1("\0a\0\0b\0", 6);
    QTest::newRow("UTF-8") << QByteArray(
                                  "Gr\xc3\xbc\xc3\x9f"
                                  "e 21\xc2\xb0"
                                  "C")
                           << QStringLiteral("Grüße 21°C");
    QTest::newRow("Latin-1") << QByteArray(
                                    "21\xb0"
                                    "C \xff")
                             << QStringLiteral("21°C ÿ");
    // The valid "ü" is still shown as Latin-1 here: the expected rows show that one invalid
    // sequence makes the whole tail decode byte by byte.
    QTest::newRow("invalid UTF-8")
        << QByteArray("\xc3\xbc \xe2\x82") << QStringLiteral("Ã¼ â\u0082");
    QTest::newRow("every byte value") << every << QString::fromLatin1(every);
  }

  void bytesOfAnyValue() {
    QFETCH(QByteArray, tail);
    QFETCH(QString, shown);
    const QByteArray report = "T#001,100,2,3,4,5,00000000 " + tail;
    const QByteArray bytes = "ORVA-1>APRS:" + report + "\r\n";
    WindowUnderTest w;

    w.open(WriteFile(path("pass.txt"), bytes));

    checkPane(w, Expected{}.blue("ORVA-1>APRS:T#001,100,2,3,4,5,00000000 " + shown + '\n'));
    QCOMPARE(w.text(QStringLiteral("Text3_0")), "T#001,100,2,3,4,5,00000000 " + shown);
    QCOMPARE(w.text(QStringLiteral("Text1_1")), QStringLiteral("13.85"));
    checkFolder(
        {{"pass.txt", bytes}, {"pass.raw", bytes}, {"pass.tlm", kTlmHeader + report + "\r\n"}});
    checkNextRunWorks(w);
  }

  void lineEnds_data() {
    QTest::addColumn<QByteArray>("bytes");
    // The OTHER line is dropped in every row. "mixed" also contains LF then CR and ends without a
    // line end.
    QTest::newRow("CR only") << QByteArray(
        "ORVA-1 T#001,100,2,3,4,5,00000000\rOTHER x\rORVA-1 beacon\rORVA-1 "
        "T#002,1,2,3,4,5,10000000\r");
    QTest::newRow("LF only") << QByteArray(
        "ORVA-1 T#001,100,2,3,4,5,00000000\nOTHER x\nORVA-1 beacon\nORVA-1 "
        "T#002,1,2,3,4,5,10000000\n");
    QTest::newRow("mixed") << QByteArray(
        "ORVA-1 T#001,100,2,3,4,5,00000000\r\nOTHER x\n\rORVA-1 beacon\rORVA-1 "
        "T#002,1,2,3,4,5,10000000");
  }

  void lineEnds() {
    QFETCH(QByteArray, bytes);
    WindowUnderTest w;

    w.open(WriteFile(path("pass.txt"), bytes));

    // RAW ends every accepted line with CRLF, whatever its end in the log, and keeps a last line
    // that had no end.
    const QByteArray accepted =
        "ORVA-1 T#001,100,2,3,4,5,00000000\r\n"
        "ORVA-1 beacon\r\n"
        "ORVA-1 T#002,1,2,3,4,5,10000000\r\n";
    checkPane(w, Expected{}.blue(Echo(accepted)));
    QCOMPARE(w.frames(), QStringList({"1", "2"}));
    QCOMPARE(w.text(QStringLiteral("Text3_0")), QStringLiteral("T#001,100,2,3,4,5,00000000"));
    checkFolder({{"pass.txt", bytes},
                 {"pass.raw", accepted},
                 {"pass.tlm", kTlmHeader + "T#001,100,2,3,4,5,00000000\r\n"
                                           "T#002,1,2,3,4,5,10000000\r\n"}});
    checkNextRunWorks(w);
  }

 private:
  QString path(const QString& name) const { return dir_->filePath(name); }

  void checkPane(const WindowUnderTest& w, const Expected& expected) {
    const PaneContent pane = ReadPane(w.pane());
    QCOMPARE(pane.text, expected.pane.text);
    QCOMPARE(pane.colours, expected.pane.colours);
  }

  // The red message stands between blue echoed lines: it came when the write
  // failed, not at the end of the run.
  void checkMessageDuringRun(const WindowUnderTest& w, const QString& message,
                             const QString& echo) {
    const PaneContent pane = ReadPane(w.pane());
    const qsizetype at = pane.text.indexOf(message);
    // The message must be neither first nor last, so blue echo lies on both sides of it. A failure
    // prints the pane's last 400 characters.
    QVERIFY2(at > 0 && at + message.size() < pane.text.size(), qPrintable(pane.text.right(400)));
    QCOMPARE(pane.colours.mid(at, message.size()), Repeat(QLatin1Char('R'), message));
    // Taking the message out must leave exactly the full echo, so no line was lost or doubled
    // around the failure.
    QCOMPARE(QString(pane.text).remove(at, message.size()), echo);
    QCOMPARE(QString(pane.colours).remove(at, message.size()), Repeat(QLatin1Char('B'), echo));
  }

  void checkFolder(const Folder& expected) {
    const QString difference = Difference(Snapshot(dir_->path()), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
  }

  // After the fault the window decodes a good log as usual. Its files go to a
  // folder of their own, apart from those the fault left.
  void checkNextRunWorks(WindowUnderTest& w) {
    // A failed QCOMPARE in an earlier helper returns only from that helper, so the test would
    // otherwise go on to a second run whose failures would hide the first.
    if (QTest::currentTestFailed()) return;
    // mkdir fails if "next" exists, and a fresh folder from init makes that impossible between
    // tests.
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("next")));
    const QByteArray bytes = FrameLines(2);
    const QString log = WriteFile(path(QStringLiteral("next/good.txt")), bytes);

    w.open(log);

    QCOMPARE(w.text(QStringLiteral("Text3_1")), log);
    QCOMPARE(w.frames(), QStringList({"1", "2"}));
    QCOMPARE(w.text(QStringLiteral("Text2")), QStringLiteral("#1/2"));
    QCOMPARE(w.text(QStringLiteral("Text3_0")), QStringLiteral("T#001,1,200,050,000,255,00110000"));
    QCOMPARE(w.chart()->rowCount(), 2);
    const PaneContent pane = ReadPane(w.pane());
    QVERIFY(pane.text.endsWith(Echo(bytes)));
    QVERIFY(pane.colours.endsWith(Repeat(QLatin1Char('B'), Echo(bytes))));
    QCOMPARE(ReadFile(path(QStringLiteral("next/good.raw"))), bytes);
    // No busy cursor may be left behind by the fault or by the run.
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
  }

  // The temporary folder of the current test, replaced by init before each one.
  std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_MAIN(FaultsTest)
#include "test_faults.moc"
