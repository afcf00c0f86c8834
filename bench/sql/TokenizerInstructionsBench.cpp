// The instructions the tokenizer spends on a MariaDB help-tables script (long string literals full of
// backslash escapes and doubled quotes), beside floors counted in the same run: a plain single-pass
// scanner written for this text, which finds the same component ends by the same MySQL rules (a switch
// on the character, a loop per word, blank run, literal and comment) and stores nothing. The goal is set
// against it reading one character at a time, as a first scanner would. Beside it, the same scanner
// skipping through literals and comments eight characters at a time shows how close the program's comes
// to the least work that finds those ends: what it spends beyond is its own overhead (the checks for
// rules the text never meets, calls per component, searches that start again).
//
// Instructions, counted by valgrind's callgrind, do not change with the machine's load. The program
// runs itself under callgrind and prints the table:
//
//   build/bin/sql_tokenizer_bench
#include "../support/Callgrind.h"
#include "../support/HelpTablesScript.h"
#include "../support/SqlScriptBench.h"
#include "sql/SQLParser.h"
#include "sql/SQLScanner.h"
#include "sql/SQLScannerSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <valgrind/callgrind.h>

#include <bit>
#include <emmintrin.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

constexpr qint64 scriptUnits = 8 * 1000 * 1000;
constexpr double goal = 1.1;

volatile qint64 sink;

// The first position from `from` on that holds a or b, or length; with Blocks eight characters at a time.
template <bool Blocks> qint64 find(const char16_t *text, qint64 length, qint64 from, char16_t a, char16_t b)
{
    if constexpr (Blocks) {
        const __m128i wantedA = _mm_set1_epi16(static_cast<short>(a));
        const __m128i wantedB = _mm_set1_epi16(static_cast<short>(b));
        for (; from + 8 <= length; from += 8) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + from));
            const __m128i hits =
                _mm_or_si128(_mm_cmpeq_epi16(chunk, wantedA), _mm_cmpeq_epi16(chunk, wantedB));
            if (const int mask = _mm_movemask_epi8(hits))
                return from + std::countr_zero(static_cast<unsigned>(mask)) / 2;
        }
    }
    while (from < length && text[from] != a && text[from] != b)
        ++from;
    return from;
}

// The floor: the MySQL rules the program's scanner applies, as a first scanner would be written; with
// Blocks, literals and comments are searched eight characters at a time.
template <bool Blocks> class PlainMySQLScanner
{
public:
    PlainMySQLScanner()
    {
        for (char16_t c = 'a'; c <= 'z'; ++c)
            classes_[c] = classes_[c - 'a' + 'A'] = Word | WordRest;
        for (char16_t c = '0'; c <= '9'; ++c)
            classes_[c] = Digit | WordRest;
        classes_['_'] |= WordRest;
        classes_[' '] = classes_['\t'] = Blank;
    }

    qint64 next(const char16_t *text, qint64 length, qint64 p) const
    {
        const char16_t c = text[p];
        const char16_t next = p + 1 < length ? text[p + 1] : 0;
        qint64 q = p + 1;
        if (is(c, Word)) {
            while (q < length && is(text[q], WordRest))
                ++q;
            return q;
        }
        if (is(c, Blank)) {
            while (q < length && is(text[q], Blank))
                ++q;
            return q;
        }
        switch (c) {
        case u'\'':
        case u'"':
            for (;; q += 2) {
                q = find<Blocks>(text, length, q, c, u'\\');
                if (q >= length)
                    return length;
                if (text[q] == c)
                    return q + 1;
            }
        case u'`':
            q = find<Blocks>(text, length, q, c, c);
            return q < length ? q + 1 : length;
        case u'\n':
            while (q < length && text[q] == u'\n')
                ++q;
            return q;
        case u'#':
            return lineEnd(text, length, q);
        case u'-':
            if (next == u'-' && p + 2 < length && text[p + 2] == u' ')
                return lineEnd(text, length, q);
            if (is(next, Digit))
                return numberEnd(text, length, q);
            while (q < length && text[q] == u'-')
                ++q;
            return q;
        case u'.':
            return is(next, Digit) ? numberEnd(text, length, q) : q;
        case u'/':
            if (next != u'*')
                return q;
            for (q = p + 3; (q = find<Blocks>(text, length, q, u'/', u'/')) < length; ++q) {
                if (text[q - 1] == u'*')
                    return q + 1;
            }
            return length;
        case u':':
            if (!is(next, WordRest) || (p > 0 && text[p - 1] == u':'))
                return q;
            while (q < length && is(text[q], WordRest))
                ++q;
            return q;
        case u'=':
        case u'<':
        case u'>':
        case u'!':
            return next == u'=' ? q + 1 : q;
        case u'+':
            return next == u'+' ? q + 1 : q;
        default:
            return is(c, Digit) ? numberEnd(text, length, q) : q;
        }
    }

private:
    enum : quint8 { Word = 1, WordRest = 2, Digit = 4, Blank = 8 };
    bool is(char16_t c, quint8 cls) const { return c < 128 && (classes_[c] & cls); }
    qint64 numberEnd(const char16_t *text, qint64 length, qint64 q) const
    {
        while (q < length && (is(text[q], Digit) || text[q] == u'.'))
            ++q;
        return q;
    }
    static qint64 lineEnd(const char16_t *text, qint64 length, qint64 q)
    {
        q = find<Blocks>(text, length, q, u'\n', u'\n');
        return q < length ? q + 1 : length;
    }
    quint8 classes_[128] = {};
};

const SQLParserParseProperties &mySQL()
{
    static const SQLParserParseProperties properties = SQLParserParseProperties::mySQLParseProperties();
    return properties;
}

template <typename Next> std::vector<qint64> ends(const QString &script, Next next)
{
    std::vector<qint64> all;
    const auto *text = reinterpret_cast<const char16_t *>(script.utf16());
    for (qint64 p = 0; p < script.size(); p = next(text, script.size(), p))
        all.push_back(p);
    return all;
}

// The counted runs, each dumped under its name.
struct Run {
    const char *name;
    void (*run)(const QString &script);
};

template <bool Blocks> void scanPlainly(const QString &script)
{
    const PlainMySQLScanner<Blocks> floor;
    const auto *text = reinterpret_cast<const char16_t *>(script.utf16());
    qint64 count = 0;
    for (qint64 p = 0; p < script.size(); p = floor.next(text, script.size(), p))
        ++count;
    sink = count;
}

const Run runs[] = {
    {"floor: plain scanner, a character at a time", scanPlainly<false>},
    {"plain scanner, literals 8 characters at a time", scanPlainly<true>},
    {"SQLScanner, component by component",
     [](const QString &script) {
         SQLScannerSetup setup;
         const SQLScanner &scanner = setup.scanner(&mySQL());
         const auto *text = reinterpret_cast<const char16_t *>(script.utf16());
         qint64 count = 0;
         for (qint64 p = 0; p < script.size(); p = scanner.next(text, script.size(), p).end)
             ++count;
         sink = count;
     }},
    {"tokenized into the parser",
     [](const QString &script) {
         SQLParser parser;
         parser.setParseProperties(mySQL());
         parser.updateSourceRange({0, 0}, script.size(), script, script);
         sink = parser.parsedThrough();
     }},
};

int child(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QString script = HelpTablesScript::script(scriptUnits);
    for (const Run &run : runs) {
        run.run(script.left(4096)); // the first calls' lazy set-up stays out of the count
        CALLGRIND_TOGGLE_COLLECT;
        run.run(script);
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT(run.name);
    }
    return 0;
}

int parent(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QString script = HelpTablesScript::script(scriptUnits);
    // The floor counts only if it reads the text as the program does.
    SQLScannerSetup setup;
    const SQLScanner &scanner = setup.scanner(&mySQL());
    const std::vector<qint64> programEnds = ends(script, [&](const char16_t *text, qint64 length, qint64 p) {
        return scanner.next(text, length, p).end;
    });
    const PlainMySQLScanner<false> floor;
    const PlainMySQLScanner<true> blockFloor;
    const std::vector<qint64> floorEnds = ends(
        script, [&](const char16_t *text, qint64 length, qint64 p) { return floor.next(text, length, p); });
    const std::vector<qint64> blockFloorEnds =
        ends(script,
             [&](const char16_t *text, qint64 length, qint64 p) { return blockFloor.next(text, length, p); });
    std::printf("%s (callgrind counts instructions; the load does not change them)\n",
                qPrintable(SqlScriptBench::machineLoad()));
    std::printf("help-tables script: %lld UTF-16 code units, %lld components\n",
                static_cast<long long>(script.size()), static_cast<long long>(programEnds.size()));
    if (programEnds != floorEnds || programEnds != blockFloorEnds) {
        std::fprintf(stderr, "The floor scanner ends its components elsewhere than the program's scanner\n");
        return 1;
    }
    std::fflush(stdout);

    QTemporaryDir folder;
    const QString program = callgrindReadableProgram(QDir(folder.path()));
    QProcess valgrind;
    valgrind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    valgrind.setStandardOutputFile(QProcess::nullDevice());
    valgrind.start("valgrind",
                   {"-q", "--tool=callgrind", "--collect-atstart=no",
                    "--callgrind-out-file=" + folder.filePath("tokenizer.out"), program, "child"});
    if (!valgrind.waitForFinished(-1) || valgrind.exitStatus() != QProcess::NormalExit ||
        valgrind.exitCode() != 0) {
        std::fprintf(stderr, "The callgrind run failed: %s\n", qPrintable(valgrind.errorString()));
        return 1;
    }
    const QMap<QString, double> counts = callgrindTotalsByTrigger(QDir(folder.path()), "tokenizer.out*");
    const double floorCount = counts.value(runs[0].name);
    const double blockFloorCount = counts.value(runs[1].name);
    std::printf(
        "\n| MySQL dialect | M instructions | per character | x floor | x 8 at a time | goal x%.1f |\n"
        "|---|---|---|---|---|---|\n",
        goal);
    for (const Run &run : runs) {
        if (!counts.contains(run.name) || floorCount <= 0 || blockFloorCount <= 0) {
            std::fprintf(stderr, "No count of %s\n", run.name);
            return 1;
        }
        const double count = counts.value(run.name);
        const bool scanner = std::strcmp(run.name, runs[2].name) == 0;
        std::printf("| %s | %.1f | %.2f | %.2f | %.2f | %s |\n", run.name, count / 1e6, count / script.size(),
                    count / floorCount, count / blockFloorCount,
                    scanner ? (count / floorCount <= goal ? "met" : "NOT met") : "-");
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "child") == 0)
        return child(argc, argv);
    return parent(argc, argv);
}
