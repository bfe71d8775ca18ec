#pragma once

#include <QString>

#include "platform/Prompts.h"

namespace tegami::testing {

// The open or save dialog request that the program makes for message files,
// starting in `folder`.
inline FileDialogRequest DtrsRequest(FileDialogRequest::Kind kind, const QString& folder) {
  FileDialogRequest request;
  request.kind = kind;
  request.title = kind == FileDialogRequest::Open ? QStringLiteral(u"ファイルを開く")
                                                   : QStringLiteral(u"名前を付けて保存する");
  request.filters = {{QStringLiteral(u"Dtrsファイル"), QStringLiteral("*.dtrs")}};
  request.initial_directory = folder;
  request.file_must_exist = kind == FileDialogRequest::Open;
  request.path_must_exist = true;
  request.overwrite_prompt = kind == FileDialogRequest::Save;
  return request;
}

}  // namespace tegami::testing
