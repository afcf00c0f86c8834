#pragma once
// The rows of a query as the database's own command-line client gives them (psql, mariadb, sqlite3): a
// second reader of what an import wrote, sharing no code with it. NULL reads as "<null>", the empty text
// as "".
#include "BackendTestSupport.h"

#include <QList>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>

namespace DatabaseClient
{

constexpr auto null = "<null>";

// Rows of RFC 4180 text as psql --csv and sqlite3 -csv write it; an empty unquoted field is "".
inline QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = any = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (!row.isEmpty() || !field.isEmpty() || any)
        rows << (row << field);
    return rows;
}

inline QList<QStringList> parseMariaDbXml(const QByteArray &xml)
{
    QList<QStringList> rows;
    // A CR the value holds is no line end: kept from the parser's line-end rule as a reference.
    QXmlStreamReader reader(QByteArray(xml).replace('\r', "&#13;"));
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("row")) {
            rows.append(QStringList());
        } else if (reader.isStartElement() && reader.name() == QLatin1String("field")) {
            const bool nil = reader.attributes().value(QLatin1String("xsi:nil")) == QLatin1String("true");
            const QString text = reader.readElementText();
            rows.last() << (nil ? QString::fromLatin1(null) : text);
        }
    }
    return rows;
}

// The query's rows through the client of the target's database; a failure is one row naming it.
inline QList<QStringList> rows(const DatabaseTarget &target, const QString &sql)
{
    QProcess client;
    if (target.type == QLatin1String("PostgreSQL")) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSWORD"), target.password);
        client.setProcessEnvironment(environment);
        client.start(QStringLiteral("psql"),
                     {"-X", "-q", "--csv", "-P", "null=<null>", "-h", target.server, "-p", target.port, "-U",
                      target.user, "-d", target.database, "-c", sql});
    } else if (target.type == QLatin1String("MySQL")) {
        // In the client's own character set (utf8mb3) a character beyond the first plane reads as "?".
        client.start(QStringLiteral("mariadb"), {"--no-defaults", "--xml", "--default-character-set=utf8mb4",
                                                 "-h", target.server, "-P", target.port, "-u", target.user,
                                                 "-p" + target.password, "-D", target.database, "-e", sql});
    } else {
        client.start(QStringLiteral("sqlite3"), {"-csv", "-nullvalue", "<null>", target.database, sql});
    }
    if (!client.waitForFinished(60000) || client.exitCode() != 0)
        return {{"<client failed: " + QString::fromUtf8(client.readAllStandardError()) +
                 client.errorString() + ">"}};
    const QByteArray out = client.readAllStandardOutput();
    if (target.type == QLatin1String("MySQL"))
        return parseMariaDbXml(out);
    QList<QStringList> parsed = parseCsv(QString::fromUtf8(out));
    // psql names the columns first.
    if (target.type == QLatin1String("PostgreSQL") && !parsed.isEmpty())
        parsed.removeFirst();
    return parsed;
}

} // namespace DatabaseClient
