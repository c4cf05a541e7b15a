// libzip and libxlsxwriter, loaded when the conversions' library first calls
// them. Only reading a QTI package or an office document, writing a workbook
// and the template take them, and with libcrypto and the rest they would cost
// every other conversion a tenth of its start: so the library is linked with
// these stand-ins of the functions it calls, each of which finds the library's
// own on its first call. A function the formats begin to call needs a
// stand-in here too (the library is linked with --no-undefined, which names it).
//
// Where a library cannot be loaded, the functions that make its objects fail
// the way the library's own do, and the error's text says why; the others
// are only ever called with those objects.
#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <cstdio>
#include <string>

namespace {

struct Library {
    void* handle = nullptr;
    std::string error;  // why it cannot be loaded, in the locale's encoding
};

Library load(const char* name) {
    Library library;
    library.handle = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
    if (!library.handle) {
        library.error =
            QFile::encodeName(
                QCoreApplication::translate("tstconv",
                                            "The library %1, which this command "
                                            "takes, cannot be loaded: %2")
                    .arg(QString::fromLocal8Bit(name), QString::fromLocal8Bit(dlerror())))
                .toStdString();
    }
    return library;
}

// Loaded once, on whichever thread calls first, and kept to the end.
const Library& zipLibrary() {
    static const Library library = load(TSTCONV_LIBZIP);
    return library;
}

const Library& xlsxLibrary() {
    static const Library library = load(TSTCONV_XLSXWRITER);
    return library;
}

// The library's own function of the stand-in's name and type.
template <auto function>
auto found(const Library& library, const char* name) {
    static const auto own = reinterpret_cast<decltype(function)>(dlsym(library.handle, name));
    return own;
}

}  // namespace

// The name is written once, so that no stand-in can find another function.
#define TSTCONV_ZIP(function) found<function>(zipLibrary(), #function)
#define TSTCONV_XLSX(function) found<function>(xlsxLibrary(), #function)

// The functions that make libzip's objects, and the error's.

void zip_error_init(zip_error_t* error) {
    if (!zipLibrary().handle) {
        *error = zip_error_t{};
        return;
    }
    TSTCONV_ZIP(zip_error_init)(error);
}

void zip_error_fini(zip_error_t* error) {
    if (zipLibrary().handle) {
        TSTCONV_ZIP(zip_error_fini)(error);
    }
}

const char* zip_error_strerror(zip_error_t* error) {
    if (!zipLibrary().handle) {
        return zipLibrary().error.c_str();
    }
    return TSTCONV_ZIP(zip_error_strerror)(error);
}

zip_source_t* zip_source_buffer_create(const void* data, zip_uint64_t length, int freeIt,
                                       zip_error_t* error) {
    if (!zipLibrary().handle) {
        return nullptr;
    }
    return TSTCONV_ZIP(zip_source_buffer_create)(data, length, freeIt, error);
}

zip_t* zip_open_from_source(zip_source_t* source, int flags, zip_error_t* error) {
    if (!zipLibrary().handle) {
        return nullptr;
    }
    return TSTCONV_ZIP(zip_open_from_source)(source, flags, error);
}

void zip_source_free(zip_source_t* source) {
    if (source) {
        TSTCONV_ZIP(zip_source_free)(source);
    }
}

// The functions of libzip's objects.

void zip_discard(zip_t* archive) { TSTCONV_ZIP(zip_discard)(archive); }

int zip_fclose(zip_file_t* file) { return TSTCONV_ZIP(zip_fclose)(file); }

zip_file_t* zip_fopen_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags) {
    return TSTCONV_ZIP(zip_fopen_index)(archive, index, flags);
}

zip_int64_t zip_fread(zip_file_t* file, void* data, zip_uint64_t length) {
    return TSTCONV_ZIP(zip_fread)(file, data, length);
}

zip_int64_t zip_get_num_entries(zip_t* archive, zip_flags_t flags) {
    return TSTCONV_ZIP(zip_get_num_entries)(archive, flags);
}

int zip_stat_index(zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat) {
    return TSTCONV_ZIP(zip_stat_index)(archive, index, flags, stat);
}

void zip_stat_init(zip_stat_t* stat) { TSTCONV_ZIP(zip_stat_init)(stat); }

const char* zip_strerror(zip_t* archive) { return TSTCONV_ZIP(zip_strerror)(archive); }

// The function that makes libxlsxwriter's workbook: the writer names only
// that it failed, so why goes to the standard error, once.

lxw_workbook* workbook_new_opt(const char* path, lxw_workbook_options* options) {
    if (!xlsxLibrary().handle) {
        static const bool told = std::fprintf(stderr, "%s\n", xlsxLibrary().error.c_str()) > 0;
        static_cast<void>(told);
        return nullptr;
    }
    return TSTCONV_XLSX(workbook_new_opt)(path, options);
}

// The functions of its objects.

char* lxw_strerror(lxw_error error) { return TSTCONV_XLSX(lxw_strerror)(error); }

void format_set_align(lxw_format* format, uint8_t alignment) {
    TSTCONV_XLSX(format_set_align)(format, alignment);
}

void format_set_bold(lxw_format* format) { TSTCONV_XLSX(format_set_bold)(format); }

void format_set_text_wrap(lxw_format* format) { TSTCONV_XLSX(format_set_text_wrap)(format); }

lxw_format* workbook_add_format(lxw_workbook* workbook) {
    return TSTCONV_XLSX(workbook_add_format)(workbook);
}

lxw_worksheet* workbook_add_worksheet(lxw_workbook* workbook, const char* name) {
    return TSTCONV_XLSX(workbook_add_worksheet)(workbook, name);
}

lxw_error workbook_close(lxw_workbook* workbook) { return TSTCONV_XLSX(workbook_close)(workbook); }

lxw_error workbook_set_properties(lxw_workbook* workbook, lxw_doc_properties* properties) {
    return TSTCONV_XLSX(workbook_set_properties)(workbook, properties);
}

void worksheet_freeze_panes(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column) {
    TSTCONV_XLSX(worksheet_freeze_panes)(sheet, row, column);
}

lxw_error worksheet_set_column(lxw_worksheet* sheet, lxw_col_t first, lxw_col_t last, double width,
                               lxw_format* format) {
    return TSTCONV_XLSX(worksheet_set_column)(sheet, first, last, width, format);
}

lxw_error worksheet_write_number(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column,
                                 double number, lxw_format* format) {
    return TSTCONV_XLSX(worksheet_write_number)(sheet, row, column, number, format);
}

lxw_error worksheet_write_string(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column,
                                 const char* text, lxw_format* format) {
    return TSTCONV_XLSX(worksheet_write_string)(sheet, row, column, text, format);
}
