#pragma once

// Threads of this process, by the system's count.
int ThreadsOfThisProcess();
