// ZIP archives made in memory for tests: stored entries, a real central
// directory and end record, so that any ZIP reader accepts them.
#pragma once

#include <string>
#include <utility>
#include <vector>

using ZipEntries = std::vector<std::pair<std::string, std::string>>;  // name, content

std::string StoredZip(const ZipEntries& entries, const std::string& archiveComment = "");

// A stored archive of exactly `size` bytes (at least 120) without a comment:
// one entry whose content fills the rest.
std::string StoredZipOfSize(std::size_t size);

// What the writer makes of an archive without a comment.
std::string WithComment(const std::string& archive, const std::string& comment);

// The comment of an archive, read from its end record (our own reading).
std::string ArchiveCommentOf(const std::string& archive);
