// Hostile texts in every field the user types into (Ed_CS as connection
// string and as filter, Memo_SQL, Ed_Table), written back and used through
// every button and lamp that takes them: each ends in its result or a clear
// error, the window runs on, the texts arrive unchanged, and the demo
// catalog's data stays as it was.
#include "tests/main_window/window_driver.h"
#include "data_access/providers/open_session.h"

#include "data_access/tadocommand.h"
#include "data_access/tadoconnection.h"
#include "data_access/tadoquery.h"
#include "data_access/tadotable.h"
#include "data_access/default_connection_string.h"
#include "data_access/providers/session.h"
#include "main_window/globals.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace vettrel;

namespace {

const QString ErrorWhileConnecting = QStringLiteral("Error while connecting");

QString longText()
{
    QString s;
    s.reserve(1 << 20);
    const QString piece = QStringLiteral("Id = 1 AND Name LIKE 'Ив*' OR ");
    while (s.size() < (1 << 20))
        s += piece;
    return s;
}

void addTexts()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("1 MB") << longText();
    QTest::newRow("NUL and control characters")
        << QString::fromUtf16(u"Provider=SQLite;\0Data Source=\x01\x1b[2J;\x7f\t\b", 36);
    QTest::newRow("unpaired surrogates")
        << (QChar(0xD800) + QStringLiteral("Provider=SQLOLEDB.1;Data Source=") + QChar(0xDC00) + u'x' + QChar(0xDBFF));
    QTest::newRow("line breaks") << QStringLiteral("\r\nSelect\r * From\n\nNalog\r\n\r");
    QTest::newRow("quotes and SQL metacharacters")
        << QStringLiteral("x'; DROP TABLE Nalog; --\"]] `;` [a] %*?_ #1/1/2000# :p ;=;==\"\"''");
    QTest::newRow("nesting") << QString(100000, u'(') + QStringLiteral("Id = 1") + QString(100000, u')');
}

// Every table of the embedded demo catalog, rows and all, as one digest.
QByteArray catalogDigest()
{
    auto session = openSession(defaultConnectionString(), cmRead, std::nullopt);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList tables;
    {
        QSqlQuery q = session->newQuery(false, true);
        q.exec(QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name"));
        while (q.next()) {
            hash.addData(q.value(0).toString().toUtf8() + q.value(1).toString().toUtf8());
            if (!q.value(1).isNull() && q.value(1).toString().startsWith(QStringLiteral("CREATE TABLE")))
                tables << q.value(0).toString();
        }
    }
    for (const QString &t : tables) {
        QSqlQuery q = session->newQuery(false, true);
        q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(t));
        while (q.next())
            for (int c = 0; c < q.record().count(); ++c)
                hash.addData(q.value(c).toString().toUtf8() + '\x1f');
    }
    session->close();
    return hash.result();
}

} // namespace

class TestHostileInput : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> data_;
    QByteArray digest_;
    std::unique_ptr<WindowDriver> w_;
    QElapsedTimer clock_;

    TForm1 &f() { return w_->form; }
    // The messages of one step: none, or each one a clear text; the
    // window is still there and its status refresh still runs.
    void expectClear(const char *step, bool mayFail = true)
    {
        const QStringList shown = w_->dialogs.take();
        for (const QString &m : shown)
            QVERIFY2(!m.trimmed().isEmpty() && m.size() < 4096,
                     qPrintable(QStringLiteral("%1: an unclear message of %2 characters").arg(step).arg(m.size())));
        if (!mayFail)
            QVERIFY2(shown.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(step, shown.join(u" | "))));
        QVERIFY(f().isVisible());
        w_->tick();
        QVERIFY2(w_->dialogs.shown.isEmpty(), "the status refresh failed");
    }
    void select(const char *hotSpot)
    {
        w_->click(hotSpot);
        expectClear(hotSpot, false);
    }

private slots:
    void initTestCase()
    {
        data_ = useFreshDataFolder();
        // Creates the demo catalog, so the digest sees it as the window will.
        TADOConnection c;
        c.Open();
        c.Close();
        digest_ = catalogDigest();
    }
    void init()
    {
        w_ = std::make_unique<WindowDriver>();
        clock_.start();
    }
    void cleanup()
    {
        w_.reset();
        // None of the texts below asks for a change of data.
        QCOMPARE(catalogDigest(), digest_);
        // A generous bound on a whole row's clicks: a hang fails, slowness does not.
        QVERIFY2(clock_.elapsed() < 120000, "a row took more than two minutes");
    }

    // As each component's connection string: through the compare lamp and
    // the write button, then used by the lamp or button that connects.
    void connectionString_data() { addTexts(); }
    void connectionString()
    {
        QFETCH(QString, text);
        struct Target {
            const char *hotSpot;
            std::function<QString(TForm1 &)> read;
            const char *use;
        };
        const Target targets[] = {
            {"ST_Connection", [](TForm1 &f) { return f.ADOConnection1->ConnectionString(); }, "Led_connect"},
            {"ST_Command", [](TForm1 &f) { return f.ADOCommand1->ConnectionString(); }, "Button1"},
            {"ST_Query", [](TForm1 &f) { return f.ADOQuery1->ConnectionString(); }, "Led_Query"},
            {"ST_Table", [](TForm1 &f) { return f.ADOTable1->ConnectionString(); }, "Led_Table"},
        };
        for (const Target &t : targets) {
            select(t.hotSpot);
            f().Ed_CS->setText(text);
            QCOMPARE(f().Ed_CS->Text(), text);
            w_->click("Led_Compare");
            expectClear("Led_Compare", false);
            QCOMPARE(t.read(f()), text);
            QCOMPARE(f().Led_Compare->Color(), clLime);
            w_->click(t.use);
            const QStringList shown = w_->dialogs.shown.isEmpty() ? QStringList() : QStringList{w_->dialogs.shown.first().text};
            if (t.use == QByteArray("Led_connect") && !f().ADOConnection1->Connected())
                QCOMPARE(shown, QStringList{ErrorWhileConnecting});
            expectClear(t.use);

            // The same text from the memo, through "записать подключение".
            select(t.hotSpot);
            f().Memo_SQL->setText(text);
            const QString memo = f().Memo_SQL->Text();
            w_->click("But_Rec_CS");
            expectClear("But_Rec_CS");
            QCOMPARE(f().Ed_CS->Text(), memo);
            if (!f().ADOQuery1->Active() && !f().ADOTable1->Active())
                QCOMPARE(t.read(f()), memo);
            w_->click(t.use);
            expectClear(t.use);
        }
        // Back on the default string, the roads work again.
        select("ST_Connection");
        f().Ed_CS->setText(defaultConnectionString());
        w_->click("Led_Compare");
        expectClear("Led_Compare", false);
        w_->click("Led_connect");
        expectClear("Led_connect", false);
        QCOMPARE(f().Led_connect->Color(), clLime);
    }

    // As the command's and the query's SQL: run, executed and opened.
    void sqlText_data() { addTexts(); }
    void sqlText()
    {
        QFETCH(QString, text);
        select("ST_Command");
        f().Memo_SQL->setText(text);
        const QString memo = f().Memo_SQL->Text();
        w_->click("But_Rec");
        expectClear("But_Rec", false);
        QCOMPARE(f().ADOCommand1->CommandText(), memo);
        w_->click("Button1");
        if (memo.isEmpty())
            QCOMPARE(w_->dialogs.shown.value(0).text, QStringLiteral("ADOCommand1: Missing CommandText property."));
        expectClear("Button1");

        select("ST_Query");
        f().Memo_SQL->setText(text);
        w_->click("But_Rec");
        expectClear("But_Rec", false);
        // Every line of the query is followed by CR LF, the last one too.
        const QString lines = f().Memo_SQL->Text();
        QCOMPARE(f().ADOQuery1->SQLText(), lines.isEmpty() || lines.endsWith(u'\n') ? lines : lines + QStringLiteral("\r\n"));
        w_->click("But_EX_SQL");
        expectClear("But_EX_SQL");
        w_->click("Led_Query");
        expectClear("Led_Query");
        // The query reads back as it was written.
        select("ST_Query");
        QCOMPARE(f().Memo_SQL->Text(), f().ADOQuery1->SQLText());
    }

    // As the table's name, opened by the table's lamp on the shared
    // connection and on its own string.
    void tableName_data() { addTexts(); }
    void tableName()
    {
        QFETCH(QString, text);
        for (int link : {1, 0}) {
            select("ST_Table");
            w_->choose("RG_Table", link);
            expectClear("RG_Table", false);
            f().Ed_Table->setText(text);
            w_->click("Led_Table");
            QCOMPARE(f().ADOTable1->TableName(), text);
            const QStringList shown = w_->dialogs.take();
            QVERIFY(!f().ADOTable1->Active());
            QCOMPARE(shown.size(), 1);
            if (text.isEmpty())
                QCOMPARE(shown.first(), QStringLiteral("ADOTable1: Missing TableName property."));
            expectClear("Led_Table");
            QCOMPARE(f().Led_Table->Color(), clRed);
        }
        // A real name opens.
        f().Ed_Table->setText(QStringLiteral("Fin_REESTR"));
        w_->click("Led_Table");
        expectClear("Led_Table", false);
        QCOMPARE(f().Led_Table->Color(), clLime);
    }

    // As a filter: through "показать", Ed_CS and "Filtered", on the open
    // query and the open table, then cleared again.
    void filter_data() { addTexts(); }
    void filter()
    {
        QFETCH(QString, text);
        struct Target {
            const char *hotSpot, *show, *filtered, *lamp;
            bool query;
        };
        for (const Target &t : {Target{"ST_Query", "Button3", "CheckBox11", "Led_Query", true},
                                Target{"ST_Table", "Button4", "CheckBox12", "Led_Table", false}}) {
            TCustomADODataSet *d = t.query ? static_cast<TCustomADODataSet *>(f().ADOQuery1) : f().ADOTable1;
            if (d == f().ADOTable1)
                f().Ed_Table->setText(QStringLiteral("Fin_REESTR"));
            w_->click(t.lamp);
            expectClear(t.lamp, false);
            QVERIFY(d->Active());
            const int all = d->RecordCount();
            select(t.hotSpot);
            w_->click(t.show);
            expectClear(t.show, false);
            f().Ed_CS->setText(text);
            w_->click(t.filtered);
            const QStringList shown = w_->dialogs.take();
            QCOMPARE(d->Filter(), text);
            QVERIFY(d->Active());
            if (text.isEmpty()) {
                QVERIFY(shown.isEmpty());
                QCOMPARE(d->RecordCount(), all);
            } else if (!shown.isEmpty()) {
                QVERIFY2(!d->Filtered() && d->RecordCount() == all, "a refused filter is in force");
            }
            expectClear(t.filtered);
            w_->click(t.filtered); // cleared again: every row back
            expectClear(t.filtered);
            QVERIFY(!d->Filtered());
            QCOMPARE(d->RecordCount(), all);
        }
    }
};

QTEST_MAIN(TestHostileInput)
#include "test_hostile_input.moc"
