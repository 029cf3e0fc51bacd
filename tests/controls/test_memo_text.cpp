// The memo's line-break conversions.
#include "controls/memo_text.h"

#include <QTest>

using namespace vettrel;

using namespace memo_text;

// A break separates two entries and does not end one, so a text with n breaks gives n + 1 entries,
// and an empty text gives one empty entry.
class TestMemoText : public QObject {
    Q_OBJECT
private slots:
    void splitLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList{""};
        QTest::newRow("one line") << "abc" << QStringList{"abc"};
        QTest::newRow("CR LF at end") << "abc\r\n" << QStringList{"abc", ""};
        QTest::newRow("LF") << "a\nb" << QStringList{"a", "b"};
        QTest::newRow("lone CR") << "a\rb" << QStringList{"a", "b"};
        // CR LF is one break only in that order. Here LF ends the first line and CR an empty
        // second one.
        QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
        QTest::newRow("mixed") << "a\r\n\r\nb\rc\n" << QStringList{"a", "", "b", "c", ""};
        QTest::newRow("blanks kept") << "  a \t\r\n " << QStringList{"  a \t", " "};
    }
    void splitLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(memo_text::splitLines(text), lines);
        // Reading back gives every break as CR LF and nothing else changed.
        QString normalised = text;
        // CR LF has to be folded first. Replacing CR on its own before that would turn "a\r\nb"
        // into "a\n\nb" and double the break.
        normalised.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
        QCOMPARE(joinLines(lines), normalised);
    }

    void appendLine_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("after");
        QTest::newRow("emptied memo") << "" << "select * from Nalog" << "select * from Nalog\r\n";
        QTest::newRow("empty line") << "" << "" << "\r\n";
        QTest::newRow("after a finished line") << "a\r\n" << "b" << "a\r\nb\r\n";
        // The unfinished "a" is closed before "b" is added; in the row above, the empty last entry
        // takes the "b" instead.
        QTest::newRow("after an unfinished line") << "a" << "b" << "a\r\nb\r\n";
        QTest::newRow("line holding breaks") << "" << "x\ny\r\nz" << "x\r\ny\r\nz\r\n";
        QTest::newRow("line ending in a break") << "" << "x\r\n" << "x\r\n\r\n";
    }
    void appendLine()
    {
        QFETCH(QString, before);
        QFETCH(QString, line);
        QFETCH(QString, after);
        QCOMPARE(joinLines(memo_text::appendLine(memo_text::splitLines(before), line)), after);
    }
};

// Only strings are handled, so no application object is needed.
QTEST_APPLESS_MAIN(TestMemoText)
#include "test_memo_text.moc"
