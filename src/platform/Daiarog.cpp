#include "platform/Daiarog.h"

#include <QString>
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "platform/Prompts.h"

namespace tegami {
namespace {

QString ToQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// The filter is a list of NUL-terminated texts, description then pattern,
// that ends at the first empty text, as the Windows dialogs read it.
std::vector<std::pair<QString, QString>> FilterPairs(std::u16string_view filter) {
  std::vector<std::pair<QString, QString>> pairs;
  std::size_t at = 0;
  auto next = [&]() -> std::u16string_view {
    if (at >= filter.size()) return {};
    const std::size_t end = std::min(filter.find(u'\0', at), filter.size());
    const std::u16string_view item = filter.substr(at, end - at);
    at = end + 1;
    return item;
  };
  for (;;) {
    const std::u16string_view description = next();
    if (description.empty()) break;
    const std::u16string_view pattern = next();
    if (pattern.empty()) break;
    pairs.emplace_back(ToQString(description), ToQString(pattern));
  }
  return pairs;
}

std::uint16_t Offset(std::size_t position) {
  return static_cast<std::uint16_t>(std::min<std::size_t>(position, std::numeric_limits<std::uint16_t>::max()));
}

// Puts `path` into the file buffer and its name into the name buffer, each
// followed by NULs, as the Windows dialogs leave them.
void StoreChosenPath(FileDialogRecord& record, const std::u16string& path) {
  // The buffer grows rather than the choice being refused: here the buffer
  // is a string, and a refused choice would look to the caller like a cancel.
  if (path.size() + 1 > record.nMaxFile) record.nMaxFile = static_cast<std::uint32_t>(path.size() + 1);
  record.lpstrFile.assign(record.nMaxFile, u'\0');
  std::copy(path.begin(), path.end(), record.lpstrFile.begin());

  const std::size_t slash = path.find_last_of(u"/\\");
  const std::size_t name_start = slash == std::u16string::npos ? 0 : slash + 1;
  const std::u16string name = path.substr(name_start);
  if (name.size() + 1 > record.nMaxFileTitle) record.nMaxFileTitle = static_cast<std::uint32_t>(name.size() + 1);
  record.lpstrFileTitle.assign(record.nMaxFileTitle, u'\0');
  std::copy(name.begin(), name.end(), record.lpstrFileTitle.begin());

  const std::size_t dot = name.find_last_of(u'.');
  record.nFileOffset = Offset(name_start);
  record.nFileExtension = Offset(dot == std::u16string::npos ? path.size() : name_start + dot + 1);
}

std::u16string ShowDialog(FileDialogRequest::Kind kind, QWidget* owner, FileDialogRecord& record,
                          std::u16string_view title) {
  record.hwndOwner = owner;
  record.lpstrTitle = std::u16string(title);
  record.Flags = kind == FileDialogRequest::Open ? OFN_FILEMUSTEXIST : (OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);

  FileDialogRequest request;
  request.kind = kind;
  request.owner = owner;
  request.title = ToQString(title);
  if (request.title.isEmpty()) {
    request.title = kind == FileDialogRequest::Open ? QStringLiteral(u"開く") : QStringLiteral(u"名前を付けて保存");
  }
  request.filters = FilterPairs(record.lpstrFilter);
  request.initial_directory = ToQString(TrimAtNull(record.lpstrInitialDir));
  request.file_must_exist = (record.Flags & OFN_FILEMUSTEXIST) != 0;
  // On Windows a file that must exist implies its folder must.
  request.path_must_exist = (record.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) != 0;
  request.overwrite_prompt = (record.Flags & OFN_OVERWRITEPROMPT) != 0;

  const std::u16string chosen = CurrentPrompts().ChooseFile(request).toStdU16String();
  const std::u16string path = TrimAtNull(chosen);
  if (path.empty()) return {};
  StoreChosenPath(record, path);
  return TrimAtNull(record.lpstrFile);
}

}  // namespace

void InitFileDialog(FileDialogRecord& record, std::u16string_view filter, std::u16string_view initial_directory) {
  // Every other field starts as the record's default: no owner, no custom
  // filter, filter index 0, flags 0, empty default extension, no hook.
  record = FileDialogRecord{};
  record.lStructSize = kFileDialogRecordSize;

  record.lpstrFilter = std::u16string(filter);
  std::replace(record.lpstrFilter.begin(), record.lpstrFilter.end(), u'|', u'\0');
  record.lpstrFilter.append(2, u'\0');

  record.lpstrInitialDir = std::u16string(initial_directory);
  record.lpstrFile.assign(kFileBufferLength, u'\0');
  record.nMaxFile = kFileBufferLength;
  record.lpstrFileTitle.assign(kFileBufferLength, u'\0');
  record.nMaxFileTitle = kFileBufferLength;
}

std::u16string ShowOpenDialog(QWidget* owner, FileDialogRecord& record, std::u16string_view title) {
  return ShowDialog(FileDialogRequest::Open, owner, record, title);
}

std::u16string ShowSaveDialog(QWidget* owner, FileDialogRecord& record, std::u16string_view title) {
  return ShowDialog(FileDialogRequest::Save, owner, record, title);
}

std::u16string TrimAtNull(std::u16string_view text) {
  return std::u16string(text.substr(0, std::min(text.find(u'\0'), text.size())));
}

}  // namespace tegami
