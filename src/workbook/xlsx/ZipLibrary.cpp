// The zip library is loaded when a workbook is first read or written, not at start: it pulls
// in a large crypto library whose relocations cost a command-line run more than all else the
// loader does. These functions stand in for the library's own, with their declarations, and
// hand each call to the library's function of the same name.
#ifdef TABULEX_LIBZIP_SONAME

#include "workbook/WorkbookError.h"

#include <cstdarg>
#include <dlfcn.h>
#include <stdexcept>
#include <string>
#include <zip.h>

namespace {

// The library is opened on the first call only; if opening throws, the static stays unset and the
// next call tries again. RTLD_NOW resolves all its symbols at load, and RTLD_LOCAL keeps them from
// resolving objects loaded later.
void* Library() {
    static void* handle = [] {
        void* opened = dlopen(TABULEX_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!opened)
            throw tabulex::EWorkbookError(std::string("The zip library cannot be loaded: ") +
                                          dlerror());
        return opened;
    }();
    return handle;
}

// Looks up name in the library, loading it on first use, and throws when the function is absent.
// The void pointer is cast to a function pointer, as POSIX allows for dlsym results.
template <typename TFunction>
TFunction Symbol(const char* name) {
    void* address = dlsym(Library(), name);
    if (!address)
        throw tabulex::EWorkbookError(std::string("The zip library has no function ") + name);
    return reinterpret_cast<TFunction>(address);
}

} // namespace

#define TABULEX_ZIP_CALL(result, name, parameters, arguments)                                      \
    extern "C" result name parameters {                                                            \
        static const auto function = Symbol<decltype(&::name)>(#name);                             \
        return function arguments;                                                                 \
    }

// Each line forwards one libzip function with its arguments unchanged; the pointer type comes from
// the declaration in zip.h.
TABULEX_ZIP_CALL(zip_t*, zip_open, (const char* path, int flags, int* error), (path, flags, error))
TABULEX_ZIP_CALL(zip_t*, zip_open_from_source,
                 (zip_source_t * source, int flags, zip_error_t* error), (source, flags, error))
TABULEX_ZIP_CALL(int, zip_close, (zip_t * archive), (archive))
TABULEX_ZIP_CALL(void, zip_discard, (zip_t * archive), (archive))
TABULEX_ZIP_CALL(const char*, zip_strerror, (zip_t * archive), (archive))
TABULEX_ZIP_CALL(zip_int64_t, zip_get_num_entries, (zip_t * archive, zip_flags_t flags),
                 (archive, flags))
TABULEX_ZIP_CALL(const char*, zip_get_name,
                 (zip_t * archive, zip_uint64_t index, zip_flags_t flags), (archive, index, flags))
TABULEX_ZIP_CALL(void, zip_stat_init, (zip_stat_t * stat), (stat))
TABULEX_ZIP_CALL(int, zip_stat_index,
                 (zip_t * archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat),
                 (archive, index, flags, stat))
TABULEX_ZIP_CALL(zip_file_t*, zip_fopen_index,
                 (zip_t * archive, zip_uint64_t index, zip_flags_t flags), (archive, index, flags))
TABULEX_ZIP_CALL(zip_int64_t, zip_fread, (zip_file_t * file, void* buffer, zip_uint64_t size),
                 (file, buffer, size))
TABULEX_ZIP_CALL(int, zip_fclose, (zip_file_t * file), (file))
TABULEX_ZIP_CALL(const char*, zip_file_strerror, (zip_file_t * file), (file))
TABULEX_ZIP_CALL(zip_int64_t, zip_file_add,
                 (zip_t * archive, const char* name, zip_source_t* source, zip_flags_t flags),
                 (archive, name, source, flags))
TABULEX_ZIP_CALL(int, zip_set_file_compression,
                 (zip_t * archive, zip_uint64_t index, zip_int32_t method, zip_uint32_t level),
                 (archive, index, method, level))
TABULEX_ZIP_CALL(zip_source_t*, zip_source_function,
                 (zip_t * archive, zip_source_callback callback, void* data),
                 (archive, callback, data))
TABULEX_ZIP_CALL(zip_source_t*, zip_source_function_create,
                 (zip_source_callback callback, void* data, zip_error_t* error),
                 (callback, data, error))
TABULEX_ZIP_CALL(zip_source_t*, zip_source_zip,
                 (zip_t * archive, zip_t* from, zip_uint64_t index, zip_flags_t flags,
                  zip_uint64_t start, zip_int64_t length),
                 (archive, from, index, flags, start, length))
TABULEX_ZIP_CALL(void, zip_source_free, (zip_source_t * source), (source))
TABULEX_ZIP_CALL(void, zip_error_init, (zip_error_t * error), (error))
TABULEX_ZIP_CALL(void, zip_error_init_with_code, (zip_error_t * error, int code), (error, code))
TABULEX_ZIP_CALL(void, zip_error_fini, (zip_error_t * error), (error))
TABULEX_ZIP_CALL(void, zip_error_set, (zip_error_t * error, int zipError, int systemError),
                 (error, zipError, systemError))
TABULEX_ZIP_CALL(const char*, zip_error_strerror, (zip_error_t * error), (error))
TABULEX_ZIP_CALL(zip_int64_t, zip_error_to_data,
                 (const zip_error_t* error, void* data, zip_uint64_t length), (error, data, length))

// A list of commands up to -1, as the library's function of this name takes them: its
// arguments cannot be handed on, and the bits are those of ZIP_SOURCE_MAKE_COMMAND_BITMASK.
extern "C" zip_int64_t zip_source_make_command_bitmap(zip_source_cmd_t first, ...) {
    // The bits are built here instead of forwarded. Each command sets the bit
    // ZIP_SOURCE_MAKE_COMMAND_BITMASK gives it, so OPEN, READ, -1 yields the OR of those two bits.
    // Enum arguments arrive promoted to int, and the loop stops at the first negative value, so
    // callers must end the list with -1.
    zip_int64_t bits = ZIP_SOURCE_MAKE_COMMAND_BITMASK(first);
    va_list commands;
    va_start(commands, first);
    for (int command = va_arg(commands, int); command >= 0; command = va_arg(commands, int))
        bits |= ZIP_SOURCE_MAKE_COMMAND_BITMASK(command);
    va_end(commands);
    return bits;
}

#endif
