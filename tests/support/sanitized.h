#pragma once
// Whether this test program was built under AddressSanitizer (clang or GCC), for the checks whose
// figures its runtime changes.
#if defined(__SANITIZE_ADDRESS__)
#define RZ_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RZ_UNDER_ASAN 1
#endif
#endif

#ifdef RZ_UNDER_ASAN
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
