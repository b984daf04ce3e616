#pragma once

/// Has the compiler check a printf format (argument number `position`, from 1, counting `this`)
/// against the arguments from number `first` on; `first` is 0 for a `va_list`.
#ifdef __clang__
#define PRINTF_FORMAT(position, first) [[gnu::format(printf, position, first)]]
#else
#define PRINTF_FORMAT(position, first) [[gnu::format(gnu_printf, position, first)]]
#endif
