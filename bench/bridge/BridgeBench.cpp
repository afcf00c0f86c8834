// Run from the build tree: build/bin/bench_bridge (the VM starts from build/share/vorn/Info.plist).
#include "bridge/JavaUtils.h"
#include "bridge/QoJavaBridge.h"
#include "bridge/QoJavaClass.h"
#include "platform/ProcessEnd.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace
{
// Looks the class up through the bridge's shared instance by its slash-separated name, converting
// the name from Latin-1.
QoJavaClass *javaClass(const char *name)
{
    return QoJavaBridge::javaBridge()->classForName(QString::fromLatin1(name));
}

// Returns count strings "value 0" to "value count-1"; a count of zero or less gives an empty list.
QVariantList strings(int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("value %1").arg(i);
    return list;
}

// The class is looked up once outside the loop, so each iteration times only the static call and
// its string argument's conversion. The selector carries one colon per argument.
void staticCallWithStringArgument(benchmark::State &state)
{
    QoJavaClass *integer = javaClass("java/lang/Integer");
    for (auto _ : state)
        benchmark::DoNotOptimize(integer->callStatic(QStringLiteral("parseInt:"), {QStringLiteral("12345")}));
}
BENCHMARK(staticCallWithStringArgument);

void instanceCallReturningString(benchmark::State &state)
{
    // One append before the loop, so each timed toString returns the same non-empty string.
    const QoJavaObjectPtr builder = javaClass("java/lang/StringBuilder")->newObject();
    builder->call(QStringLiteral("append:"), {QStringLiteral("text")});
    for (auto _ : state)
        benchmark::DoNotOptimize(builder->call(QStringLiteral("toString")));
}
BENCHMARK(instanceCallReturningString);

void instanceCallReturningProxy(benchmark::State &state)
{
    // The vector's only element comes from a nested empty list, so get: with index 0 hands that
    // nested Java object back across the bridge on every call.
    const QoJavaObjectPtr vector = JavaUtils::vectorFromArray(QVariantList{QVariant(QVariantList{})});
    for (auto _ : state)
        benchmark::DoNotOptimize(vector->call(QStringLiteral("get:"), {0}));
}
BENCHMARK(instanceCallReturningProxy);

void arrayFromVector(benchmark::State &state)
{
    // The Java vector of 1,000 strings is built once; only the conversion back to a list is timed.
    const QoJavaObjectPtr vector = JavaUtils::vectorFromArray(strings(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(JavaUtils::arrayFromVector(vector));
    // Items are the list's elements, so the reported rate is elements per second: iterations ×
    // 1,000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(arrayFromVector)->Arg(1000);

void vectorFromArray(benchmark::State &state)
{
    const QVariantList list = strings(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(JavaUtils::vectorFromArray(list));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(vectorFromArray)->Arg(1000);

void dictionaryFromHashtable(benchmark::State &state)
{
    // A row of 20 integer values keyed COLUMN_0 to COLUMN_19, shaped like a result row.
    QVariantMap row;
    for (int i = 0; i < state.range(0); ++i)
        row.insert(QStringLiteral("COLUMN_%1").arg(i), i);
    const QoJavaObjectPtr hashtable = JavaUtils::hashtableFromDictionary(row);
    for (auto _ : state)
        benchmark::DoNotOptimize(JavaUtils::dictionaryFromHashtable(hashtable));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(dictionaryFromHashtable)->Arg(20);
} // namespace

static int runBenchmark(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Without a Java VM no benchmark runs and the process exits with 1.
    if (!QoJavaBridge::javaBridge()->hasVirtualMachine())
        return 1;
    // Removes the benchmark library's own flags from argc and argv before running.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

int main(int argc, char **argv)
{
    // The VM's threads stop before the process's globals go: a benchmark's figures never end in a crash.
    ProcessEnd::exitWith(runBenchmark(argc, argv));
}
