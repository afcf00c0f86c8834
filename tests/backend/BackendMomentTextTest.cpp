// Dates and times of a result cross as the text the database wrote and are shown in the user's pattern on
// this side, for a statement's rows and for those of a table opened from the browser (read with their
// identities) alike. What they show must be what the backend's own display shows, which an export's
// display values still go through: for many patterns, rounding at midnight or not, random values and the
// awkward ones (fractions of every length, midnight, pre-1900, BC, NULL against an empty text, text that
// is no date, a line break or an emoji after a date).
#include "BackendTestSupport.h"
#include "client/VornBrowserClient.h"
#include "client/VornResultset.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace
{
class BackendMomentTextTest : public DatabaseTest
{
};

VORN_FOR_EVERY_DATABASE(BackendMomentTextTest);

const QString table = "vbm_moment";

// Patterns of numbers and literals, which this side writes, and one with names, which the backend writes.
const QStringList patterns{
    "dd-MM-yyyy HH:mm:ss.S",
    "yyyy-MM-dd HH:mm:ss",
    "yyyy-MM-dd'T'HH:mm:ss.SSS",
    "dd.MM.yy H:m:s.SS",
    "d/M/y k:mm K:mm h:mm",
    "yyyyy-MM-dd HH:mm:ss.SSSSSSSSSSSS",
    "'on' dd 'at' HH 'o''clock' mm''ss",
    "HH:mm",
    "L/yyyy hh:mm",
    "ss.SSSS dd/MM/yy HH:mm",
    "HH:mm:ss.S.S",
    "yyyy'年'MM'月'dd'日' HH:mm",
    "EEE d MMM yyyy HH:mm",
};

// A time of day as a database may write it: without seconds, or with 1 to 9 fraction digits.
QString timeText(QRandomGenerator &random, int fractionDigits)
{
    const int kind = random.bounded(4);
    const int second = kind == 0 ? 0 : random.bounded(86400);
    QString text =
        QString("%1:%2").arg(second / 3600, 2, 10, QChar('0')).arg(second / 60 % 60, 2, 10, QChar('0'));
    if (kind == 0 && random.bounded(2) == 0)
        return text;
    text += QString(":%1").arg(second % 60, 2, 10, QChar('0'));
    const int digits = kind < 2 ? 0 : 1 + random.bounded(fractionDigits);
    if (digits > 0)
        text += "." + QString::number(random.bounded(1000000000) + 1000000000).right(digits);
    return text;
}

QString dayText(QRandomGenerator &random, int firstYear)
{
    return QString("%1-%2-%3")
        .arg(firstYear + random.bounded(10000 - firstYear), 4, 10, QChar('0'))
        .arg(1 + random.bounded(12), 2, 10, QChar('0'))
        .arg(1 + random.bounded(28), 2, 10, QChar('0'));
}

// One row of the table: a day, a date and time, and (where the database has the type) a time of day; an
// empty text for SQL NULL.
struct Moment {
    QString day;
    QString dateTime;
    QString time;
};

// SQLite keeps any text: the awkward texts the reading by hand must leave as they are go there too.
std::vector<Moment> momentsFor(const QString &database)
{
    std::vector<Moment> moments;
    if (database == "SQLite") {
        for (const char *text : {"2024-01-01 00:00:00",
                                 "2024-01-01",
                                 "2024-01-01 00:00",
                                 "2024-01-01T12:30:15.5",
                                 "2024-02-29 23:59:59.999999999",
                                 "2023-02-29 10:00:00",
                                 "2100-02-29",
                                 "0001-01-01 00:00:00",
                                 "0000-12-31 23:59:59",
                                 "9999-12-31 23:59:59.123456789",
                                 "1899-12-30 00:00:00",
                                 "2024-13-01 00:00:00",
                                 "2024-04-31",
                                 "2024-01-01 24:00:00",
                                 "2024-01-01 23:60:00",
                                 "2024-01-01 12:00:00.",
                                 "2024-01-01 12:00:00.1234567890",
                                 "2024-01-01 12:00:00+01",
                                 "2024-01-01 12",
                                 "2024-01-01X12:00:00",
                                 "infinity",
                                 "4713-01-01 BC",
                                 "0000-00-00 00:00:00",
                                 "20240101",
                                 "2024-1-01",
                                 "２０２４-01-01",
                                 "2024-01-01\r",
                                 "2024-01-01 12:00:00\r\n",
                                 "2024-01-01 12:00:00.5\n",
                                 "2024-01-01 \U0001F600",
                                 "\U0001F600",
                                 "",
                                 "x"})
            moments.push_back({text, text, {}});
    } else if (database == "PostgreSQL") {
        moments.push_back({"4713-01-01 BC", "0044-03-15 12:00:00 BC", "24:00:00"});
        moments.push_back({"infinity", "-infinity", "00:00:00"});
        moments.push_back({"1899-12-30", "1899-12-30 00:00:00", "23:59:59.999999"});
    } else {
        moments.push_back({"1000-01-01", "1000-01-01 00:00:00", "838:59:59"});
        moments.push_back({"9999-12-31", "9999-12-31 23:59:59.999999", "-01:00:00"});
    }
    QRandomGenerator random(62);
    const int firstYear = database == "MySQL" ? 1000 : 1;
    const int fractionDigits = database == "SQLite" ? 9 : 6;
    for (int i = 0; i < 300; ++i) {
        const QString day = dayText(random, firstYear);
        QString dateTime = day + " " + timeText(random, fractionDigits);
        if (database == "SQLite" && random.bounded(4) == 0)
            dateTime.replace(' ', 'T');
        moments.push_back({random.bounded(10) == 0 ? QString() : day, dateTime, timeText(random, 6)});
    }
    return moments;
}

QString literal(const QString &text)
{
    return text.isEmpty() ? "NULL" : "'" + text + "'";
}

QString createStatement(const QString &database)
{
    if (database == "SQLite")
        return "CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, d DATE, ts TIMESTAMP)";
    if (database == "PostgreSQL")
        return "CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, d DATE, ts TIMESTAMP, t TIME)";
    return "CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, d DATE, ts DATETIME(6), t TIME(6))";
}

// SQLite keeps an empty text apart from NULL: its first day column holds the texts as they are, empty ones
// too, and its date and time column NULL for them.
QString insertStatement(const QString &database, const std::vector<Moment> &moments)
{
    QStringList rows;
    for (size_t i = 0; i < moments.size(); ++i) {
        const Moment &m = moments[i];
        QStringList values{QString::number(i + 1)};
        values << (database == "SQLite" ? "'" + m.day + "'" : literal(m.day)) << literal(m.dateTime);
        if (database != "SQLite")
            values << literal(m.time);
        rows << "(" + values.join(", ") + ")";
    }
    return "INSERT INTO " + table + " VALUES " + rows.join(", ");
}

// Every row of the result, all read, as rowsOf gives the backend's: the columns' texts joined by "|",
// NULL as "<null>".
QStringList cells(TestRootClient &root, const QStringList &columns)
{
    QStringList rows;
    const VornResultsetPtr result = root.resultset();
    if (!result)
        return rows;
    while (!result->fullyLoaded())
        result->preload();
    for (int row = 1; row <= result->rowCount(); ++row) {
        const std::optional<VornRow> fetched = result->getRow(row);
        QStringList texts;
        for (const QString &column : columns) {
            const QString text = fetched ? fetched->cell(result->columnIndex(column)).string() : "missing";
            texts << (text.isNull() ? "<null>" : text);
        }
        rows << texts.join('|');
    }
    return rows;
}
} // namespace

TEST_P(BackendMomentTextTest, DatesAndTimesShowAsTheBackendShowsThem)
{
    const QString database = GetParam();
    const std::vector<Moment> moments = momentsFor(database);
    {
        auto root = connectedClient(1);
        root->execute("DROP TABLE IF EXISTS " + table);
        ASSERT_TRUE(root->run(createStatement(database)));
        ASSERT_TRUE(root->run(insertStatement(database, moments)));
    }
    const QStringList columns =
        database == "SQLite" ? QStringList{"id", "d", "ts"} : QStringList{"id", "d", "ts", "t"};
    for (const QString &pattern : patterns) {
        for (const bool roundMidnight : {false, true}) {
            SCOPED_TRACE(
                QString("%1, rounding at midnight %2").arg(pattern).arg(roundMidnight).toStdString());
            TestRootClient root(2000, pattern, roundMidnight);
            ASSERT_TRUE(root.connect(target_, 10, 1)) << root.lastErrorMessage().toStdString();
            const QString query = "SELECT * FROM " + table + " ORDER BY id";
            const QStringList expected = rowsOf(root, query);
            ASSERT_TRUE(root.execute(query)) << root.lastErrorMessage().toStdString();
            const QStringList fromStatement = cells(root, columns);
            const std::shared_ptr<VornBrowserClient> browser = root.browser();
            ASSERT_TRUE(browser->selectElement(browser->selectedSchema(), "TABLE", table).successful)
                << root.lastErrorMessage().toStdString();
            ASSERT_FALSE(root.resultset()->readOnly()) << "read with the rows' identities";
            const QStringList fromBrowser = cells(root, columns);
            ASSERT_EQ(expected.size(), qsizetype(moments.size())) << expected.value(0).toStdString();
            for (const auto &[path, shown] :
                 {std::pair{"statement", fromStatement}, {"browser", fromBrowser}}) {
                ASSERT_EQ(shown.size(), expected.size()) << path;
                for (qsizetype row = 0; row < shown.size(); ++row)
                    EXPECT_EQ(shown[row], expected[row]) << path << ", row " << row + 1;
            }
        }
    }
    connectedClient(1)->execute("DROP TABLE " + table);
}

// A few texts shown as they must be, whoever writes them.
TEST_P(BackendMomentTextTest, DatesShowInThePattern)
{
    if (GetParam() != "SQLite")
        GTEST_SKIP() << "SQLite keeps the texts as they are given";
    struct Case {
        QString pattern;
        bool roundMidnight;
        QString text;
        QString shown;
    };
    const Case cases[] = {
        {"dd-MM-yyyy HH:mm:ss.S", true, "2024-01-01 00:00:00", "01-01-2024"},
        {"dd-MM-yyyy HH:mm:ss.S", false, "2024-01-01 00:00:00", "01-01-2024 00:00:00.0"},
        {"dd-MM-yyyy HH:mm:ss.S", true, "2024-02-29T23:59:59.999999999", "29-02-2024 23:59:59.999999999"},
        {"dd-MM-yyyy HH:mm:ss.S", true, "1899-12-30 06:07:08.5", "30-12-1899 06:07:08.5"},
        {"dd-MM-yyyy HH:mm:ss.SSS", true, "1900-01-01 00:00:00.000001", "01-01-1900 00:00:00.000001"},
        {"dd-MM-yyyy HH:mm:ss.S", true, "2024-13-01 00:00:00", "2024-13-01 00:00:00"},
        {"dd-MM-yyyy HH:mm:ss.S", true, "0000-12-31 23:59:59", "0000-12-31 23:59:59"},
        {"dd-MM-yyyy HH:mm:ss.S", true, "", ""},
        {"yyyy'年'MM'月'dd'日' HH:mm", false, "2024-01-02 03:04:05", "2024年01月02日 03:04"},
        {"h:mm K k", false, "2024-01-02 00:04:05", "12:04 0 24"},
        {"yy-M-d", false, "2009-03-04 13:00", "09-3-4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.pattern + " " + c.text).toStdString());
        TestRootClient root(2000, c.pattern, c.roundMidnight);
        ASSERT_TRUE(root.connect(target_, 10, 1)) << root.lastErrorMessage().toStdString();
        root.execute("DROP TABLE IF EXISTS " + table);
        ASSERT_TRUE(root.run("CREATE TABLE " + table + " (ts TIMESTAMP)"));
        ASSERT_TRUE(root.run("INSERT INTO " + table + " VALUES (?), (NULL)", {c.text}));
        ASSERT_TRUE(root.execute("SELECT ts FROM " + table));
        // An empty text stays apart from NULL ("<null>").
        EXPECT_EQ(cells(root, {"ts"}), QStringList({c.shown, "<null>"}));
        root.execute("DROP TABLE " + table);
    }
}
