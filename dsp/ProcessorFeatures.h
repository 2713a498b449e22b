#pragma once

// The instruction sets the wider kernels may use, asked once at load time so that the audio thread
// never waits on a guarded first initialisation. Kernels built for them carry the matching target
// attribute and keep an SSE2 path for other processors.
namespace processorFeatures
{
#if defined (__x86_64__) || defined (__i386__)
inline const bool avx = (__builtin_cpu_init(), __builtin_cpu_supports ("avx") != 0);
inline const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports ("avx2") != 0);
inline const bool avx2AndFma = (__builtin_cpu_init(), __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"));
#else
inline const bool avx = false;
inline const bool avx2 = false;
inline const bool avx2AndFma = false;
#endif
} // namespace processorFeatures
