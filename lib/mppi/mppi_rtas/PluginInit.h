#pragma once

// What the adapter asks of the product at start-up. The product's entry defines it; the bundle
// compiles that entry beside this library.

namespace mppi
{

// Start-up work every process repeats: choosing the CPU's mixing kernels. Runs once for good.
void extra_init_plugin();

}  // namespace mppi
