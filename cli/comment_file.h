// Reading the comment file of zelvora-cli.
#pragma once

#include <cstddef>
#include <string>

// Far more than any comment that fits in an archive, so that a real comment
// file still gets its exact length in the refusal, while a pipe without end
// stops here instead of filling the memory.
constexpr std::size_t kLongestCommentFile = 1 << 20;

enum class CommentFile { Read, Unreadable, TooLong };

// Reads a file, or what a link leads to, unless that is a folder: a pipe,
// a FIFO or a terminal is read to the end of its input. When it is
// Unreadable, `error` holds the errno of what went wrong.
CommentFile ReadCommentFile(const std::string& path, std::string& contents, int& error);

// The same for the standard input, read as bytes.
CommentFile ReadStandardInput(std::string& contents, int& error);
