// What one refresh of the status figures costs: 1,000 samples each of the
// processor, memory, disk and battery figures, timed per sample.
//
// The samples read this machine. A machine without a battery samples the
// recorded laptop tree instead, so the figure measures reading a battery
// rather than failing to find one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "metrics/battery_info.h"
#include "metrics/system_info.h"
#include "metrics/system_status_service.h"
#include "platform/fs/system_path.h"
#include "platform/host/host_battery.h"

namespace {

constexpr int kSamples = 1000;

void processor(benchmark::State& state) {
  metrics::System sampler;
  for (auto _ : state) benchmark::DoNotOptimize(sampler.usageCPU());
}

void memory(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(metrics::System::memoryUsage());
}

void disk(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(metrics::SystemStatusService::getDiskInfo());
}

void battery(benchmark::State& state) {
  const bool recorded = !platform::host::BatteryService::open("/");
  if (recorded) platform::setSystemRootForTesting(std::string(SWEEPORA_SOURCE_DIR) + "/tests/fixtures/host/laptop");
  state.SetLabel(recorded ? "recorded laptop" : "this machine");
  // One refresh of the overview's battery box.
  for (auto _ : state) {
    metrics::Battery sampler;
    if (sampler.open() != 0) state.SkipWithError("no battery");
    benchmark::DoNotOptimize(sampler.currentCapacity());
    benchmark::DoNotOptimize(sampler.maxCapactiy());
    benchmark::DoNotOptimize(sampler.isCharging());
    benchmark::DoNotOptimize(sampler.timeRemainingFormatted());
    benchmark::DoNotOptimize(sampler.charge());
    sampler.close();
  }
  if (recorded) platform::setSystemRootForTesting("/");
}

BENCHMARK(processor)->Iterations(kSamples)->Unit(benchmark::kMicrosecond);
BENCHMARK(memory)->Iterations(kSamples)->Unit(benchmark::kMicrosecond);
BENCHMARK(disk)->Iterations(kSamples)->Unit(benchmark::kMicrosecond);
BENCHMARK(battery)->Iterations(kSamples)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
