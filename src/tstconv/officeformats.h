#pragma once

#include "tstconv/convert.h"
#include "tstconv/formats/item.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The formats of office programs among the conversion's formats: workbooks
// and CSV files, read as one of the two layouts of a sheet and written as
// layout (a), and word processors' documents, read only.
namespace tstconv {

bool isSheet(Format format);

// The questions of the input, from the sheet options.sheet names (or the
// first); a CSV file has only the one, and a document none.
formats::Reading readOfficeItems(const ConvertOptions& options, const QByteArray& bytes);

// The items, whose values are scores, as a sheet of the format.
std::optional<QByteArray> writeSheet(Format format, const std::vector<formats::Item>& items,
                                     QString* error);

}  // namespace tstconv
