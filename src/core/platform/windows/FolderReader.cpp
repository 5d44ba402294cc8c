#include "platform/FolderReader.h"

#include <windows.h>

#include <cerrno>

#include "platform/windows/WideText.h"

namespace tk6200 {

struct FolderReader::State {
  std::wstring folder;  // with a separator at its end
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW entry{};
  bool entryPending = false;
};

namespace {

HANDLE FindFirst(const std::wstring& folder, WIN32_FIND_DATAW* entry) {
  return FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, entry, FindExSearchNameMatch,
                          nullptr, FIND_FIRST_EX_LARGE_FETCH);
}

}  // namespace

FolderReader::FolderReader(const std::string& folder) : state_(std::make_unique<State>()) {
  std::wstring wide = WideFromUtf8(folder.empty() ? "." : folder);
  if (wide.back() != L'\\' && wide.back() != L'/' && wide.back() != L':') wide += L'\\';
  state_->folder = wide;
  state_->find = FindFirst(wide, &state_->entry);
  state_->entryPending = state_->find != INVALID_HANDLE_VALUE;
}

std::size_t FolderReader::CountEntries() {
  if (state_->find == INVALID_HANDLE_VALUE) return 0;
  std::size_t entries = state_->entryPending ? 1 : 0;
  WIN32_FIND_DATAW entry{};
  while (FindNextFileW(state_->find, &entry)) ++entries;
  FindClose(state_->find);
  state_->find = FindFirst(state_->folder, &state_->entry);
  state_->entryPending = state_->find != INVALID_HANDLE_VALUE;
  return entries;
}

FolderReader::~FolderReader() {
  if (state_->find != INVALID_HANDLE_VALUE) FindClose(state_->find);
}

bool FolderReader::IsOpen() const {
  return state_->find != INVALID_HANDLE_VALUE;
}

bool FolderReader::NextFile(std::string& name) {
  if (state_->find == INVALID_HANDLE_VALUE) return false;
  for (;;) {
    if (!state_->entryPending && !FindNextFileW(state_->find, &state_->entry)) return false;
    state_->entryPending = false;
    const DWORD attributes = state_->entry.dwFileAttributes;
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) continue;
    name = Utf8FromWide(state_->entry.cFileName);
    return true;
  }
}

int FolderReader::OpenForReading(const std::string& name) const {
  return ::_wopen((state_->folder + WideFromUtf8(name)).c_str(), O_RDONLY | O_BINARY);
}

}  // namespace tk6200
