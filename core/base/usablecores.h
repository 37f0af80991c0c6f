// SPDX-License-Identifier: MIT
#pragma once

// The processor cores that this process may run on: fewer than the machine has in a
// container, under taskset or a cgroup's cpuset. One at least.
int UsableCores();
