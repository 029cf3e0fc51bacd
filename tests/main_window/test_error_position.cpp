// Where a text failed: once the failure box is closed, the editor's caret
// stands where the engine says the text the editor holds went wrong, on the
// embedded engine (sqlite3_error_offset, bytes of UTF-8) and on PostgreSQL
// (PG_DIAG_STATEMENT_POSITION, characters from 1).
#include "tests/main_window/pg_window.h"
#include "tests/main_window/window_driver.h"

#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"

#include <QApplication>

using namespace vettrel;

class TestErrorPosition : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> data_;

    static void connect(WindowDriver &w, const QString &connectionString)
    {
        if (!connectionString.isEmpty()) {
            w.click("ST_Connection");
            w.type("Ed_CS", connectionString);
            w.click("Led_Compare");
        }
        w.tick();
        w.click("Led_connect");
    }

private slots:
    void initTestCase() { data_ = useFreshDataFolder(); }

    void caretLandsWhereTheTextFailed_data()
    {
        QTest::addColumn<bool>("pg");
        QTest::addColumn<QString>("hotSpot");
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("token"); // where the caret must stand; empty: it stays
        // Past a line break and a two-byte letter: bytes, CR LF and the
        // editor's one-character line breaks all differ.
        QTest::newRow("embedded, query open") << false << "ST_Query" << "Led_Query"
                                              << "SELECT 'ж' AS a,\n  * FRM Nalog" << "FRM";
        QTest::newRow("embedded, ExecSQL") << false << "ST_Query" << "But_EX_SQL" << "UPDATE Nalog SETT x = 1" << "SETT";
        // The statements before the failing one ran first; its position is
        // counted from its own start.
        QTest::newRow("embedded, batch") << false << "ST_Command" << "Button1"
                                         << "SELECT 1;\nSELECT 2;\nSELECT * FRM Nalog" << "FRM";
        // The embedded engine rewrote SELECT ... INTO before the failing word.
        QTest::newRow("embedded, translated") << false << "ST_Command" << "Button1"
                                              << "SELECT * INTO Copy1 FROM Nalog WHER Summa > 1" << "Summa";
        QTest::newRow("embedded, no token") << false << "ST_Command" << "Button1"
                                            << "CREATE TABLE t (n INTEGER CHECK (n > 0));\nINSERT INTO t VALUES (0)" << "";
        QTest::newRow("postgresql, query open") << true << "ST_Query" << "Led_Query"
                                                << "SELECT 'ж' AS a,\n  1 FRM pg_class" << "pg_class";
        // A character beyond the BMP: one for the server, two UTF-16 units here.
        QTest::newRow("postgresql, command") << true << "ST_Command" << "Button1"
                                             << "SELECT '😀😀' AS a\nFRM pg_class" << "FRM";
        QTest::newRow("postgresql, ExecSQL") << true << "ST_Query" << "But_EX_SQL" << "SELEC 1" << "SELEC";
    }

    void caretLandsWhereTheTextFailed()
    {
        QFETCH(bool, pg);
        QFETCH(QString, hotSpot);
        QFETCH(QString, run);
        QFETCH(QString, text);
        QFETCH(QString, token);
        QString connectionString;
        if (pg) {
            REQUIRE_PG();
            connectionString = pgString(qEnvironmentVariable("VETTREL_PG_PASSWORD"));
        }
        WindowDriver w;
        TForm1 &f = w.form;
        connect(w, connectionString);
        QVERIFY(f.ADOConnection1->Connected());
        w.writeText(hotSpot.toLatin1().constData(), text);
        QCOMPARE(f.Memo_SQL->toPlainText(), text);
        f.Memo_SQL->moveCursor(QTextCursor::End);
        w.tick();
        w.click(run.toLatin1().constData());
        QCOMPARE(w.dialogs.take().size(), 1);
        QCOMPARE(f.Memo_SQL->toPlainText(), text);
        const int expected = token.isEmpty() ? int(text.size()) : int(text.indexOf(token));
        QCOMPARE(f.Memo_SQL->textCursor().position(), expected);
        if (!token.isEmpty())
            QCOMPARE(QApplication::focusWidget(), f.Memo_SQL);
    }

    // The editor no longer shows the text that failed: the caret stays.
    void caretStaysWhenTheEditorHoldsAnotherText()
    {
        WindowDriver w;
        TForm1 &f = w.form;
        connect(w, {});
        w.writeText("ST_Query", QStringLiteral("SELECT * FRM Nalog"));
        f.Memo_SQL->moveCursor(QTextCursor::Start);
        WindowDriver::typeText(f.Memo_SQL, QStringLiteral("-- not written back\n"));
        const int caret = f.Memo_SQL->textCursor().position();
        w.click("But_EX_SQL");
        QCOMPARE(w.dialogs.take().size(), 1);
        QCOMPARE(f.Memo_SQL->textCursor().position(), caret);
        QVERIFY(f.Memo_SQL->toPlainText().startsWith("-- not written back\n"));
    }
};

QTEST_MAIN(TestErrorPosition)
#include "test_error_position.moc"
