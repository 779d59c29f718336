// A file system for tests that passes every operation through to a backing
// folder and keeps beside it what a power cut would leave (see
// power_cut_recorder.h).
//
//   powercut_fs [--no-exchange] [--no-links] BACKING MOUNTPOINT STORE
//               [KIND OCCURRENCE PLACE]
//
// runs in the foreground until unmounted. --no-exchange refuses an exchange
// of names and --no-links a second name for a file, with EINVAL and EPERM,
// as NTFS, exFAT and FAT in user space do. STORE receives operations.log (one
// line per numbered operation), and strict.manifest and
// rename-carries-data.manifest: the durable state before the OCCURRENCEth
// operation of KIND at PLACE (see power_cut_recorder.h), or at unmount when no
// cut was asked for.
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "power_cut_recorder.h"

namespace {

using powercut::PowerCutRecorder;

// setxattr of this name stands for syncfs or sync, which the kernel does not
// pass to a file system in user space; sync_relay.cpp sends it.
const char* const kSyncRelayAttribute = "user.powercut.syncfs";

std::string backingRoot;
PowerCutRecorder* recorder = nullptr;
bool refuseExchange = false;
bool refuseLinks = false;

std::string Backing(const char* path) { return backingRoot + path; }

int Result(int value) { return value < 0 ? -errno : value; }

void Count(const char* kind, const char* path) {
  recorder->Operation(kind, path, fuse_get_context()->pid);
}

// An open file or folder: its descriptor in the backing folder, its inode
// there, and the name it was opened by (for the log: operations on open
// files come without a name).
struct OpenFile {
  int fd;
  ino_t inode;
  std::string name;
};

struct OpenFolder {
  DIR* dir;
  ino_t inode;
  std::string name;
};

OpenFile* Open(fuse_file_info* fi) { return reinterpret_cast<OpenFile*>(fi->fh); }
OpenFolder* Folder(fuse_file_info* fi) { return reinterpret_cast<OpenFolder*>(fi->fh); }

const char* NameOf(const char* path, fuse_file_info* fi) {
  return path != nullptr ? path : Open(fi)->name.c_str();
}

// A new file, folder or link belongs to the caller, as on any file system,
// and is held from now on.
int Created(int result, const std::string& path) {
  if (result != 0) return result;
  const fuse_context* caller = fuse_get_context();
  if (::lchown(path.c_str(), caller->uid, caller->gid) != 0) return -errno;
  recorder->Hold(path);
  return 0;
}

void* Init(fuse_conn_info* conn, fuse_config* cfg) {
  // Every write reaches the file system when the program makes it.
  conn->want &= ~FUSE_CAP_WRITEBACK_CACHE;
  cfg->use_ino = 1;
  cfg->hard_remove = 1;  // an unlinked open file is not renamed to a hidden name
  cfg->nullpath_ok = 1;
  cfg->entry_timeout = 0;
  cfg->attr_timeout = 0;
  cfg->negative_timeout = 0;
  return nullptr;
}

void Destroy(void*) { recorder->Unmounted(); }

int GetAttr(const char* path, struct stat* st, fuse_file_info* fi) {
  if (fi != nullptr) return Result(::fstat(Open(fi)->fd, st));
  return Result(::lstat(Backing(path).c_str(), st));
}

int Access(const char* path, int mask) { return Result(::access(Backing(path).c_str(), mask)); }

int ReadLink(const char* path, char* buffer, size_t size) {
  const ssize_t n = ::readlink(Backing(path).c_str(), buffer, size - 1);
  if (n < 0) return -errno;
  buffer[n] = '\0';
  return 0;
}

int OpenDir(const char* path, fuse_file_info* fi) {
  const std::string backing = Backing(path);
  DIR* dir = ::opendir(backing.c_str());
  if (dir == nullptr) return -errno;
  fi->fh = reinterpret_cast<uint64_t>(new OpenFolder{dir, recorder->Hold(backing), path});
  return 0;
}

int ReadDir(const char*, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info* fi,
            fuse_readdir_flags) {
  DIR* dir = Folder(fi)->dir;
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st {};
    st.st_ino = entry->d_ino;
    st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
    if (fill(buffer, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
  }
  return 0;
}

int ReleaseDir(const char*, fuse_file_info* fi) {
  ::closedir(Folder(fi)->dir);
  delete Folder(fi);
  return 0;
}

int FsyncDir(const char* path, int datasync, fuse_file_info* fi) {
  const OpenFolder* folder = Folder(fi);
  Count("fsyncdir", path != nullptr ? path : folder->name.c_str());
  const int fd = ::dirfd(folder->dir);
  const int result = Result(datasync ? ::fdatasync(fd) : ::fsync(fd));
  if (result == 0) recorder->FolderSynced(folder->inode);
  return result;
}

int MkNod(const char* path, mode_t mode, dev_t device) {
  Count("mknod", path);
  const std::string backing = Backing(path);
  return Created(Result(::mknod(backing.c_str(), mode, device)), backing);
}

int MkDir(const char* path, mode_t mode) {
  Count("mkdir", path);
  const std::string backing = Backing(path);
  return Created(Result(::mkdir(backing.c_str(), mode)), backing);
}

int SymLink(const char* target, const char* path) {
  Count("symlink", path);
  const std::string backing = Backing(path);
  return Created(Result(::symlink(target, backing.c_str())), backing);
}

int Unlink(const char* path) {
  Count("unlink", path);
  return Result(::unlink(Backing(path).c_str()));
}

int RmDir(const char* path) {
  Count("rmdir", path);
  return Result(::rmdir(Backing(path).c_str()));
}

int Rename(const char* from, const char* to, unsigned int flags) {
  if ((flags & RENAME_EXCHANGE) && refuseExchange) return -EINVAL;
  Count(flags & RENAME_EXCHANGE ? "rename-exchange" : "rename", from);
  const std::string source = Backing(from), target = Backing(to);
  if (flags == 0) recorder->RenamingOverFile(source, target);
  return Result(::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), flags));
}

int Link(const char* from, const char* to) {
  if (refuseLinks) return -EPERM;
  Count("link", to);
  return Result(::link(Backing(from).c_str(), Backing(to).c_str()));
}

int ChMod(const char* path, mode_t mode, fuse_file_info* fi) {
  Count("chmod", fi != nullptr ? NameOf(path, fi) : path);
  if (fi != nullptr) return Result(::fchmod(Open(fi)->fd, mode));
  return Result(::chmod(Backing(path).c_str(), mode));
}

int ChOwn(const char* path, uid_t uid, gid_t gid, fuse_file_info* fi) {
  Count("chown", fi != nullptr ? NameOf(path, fi) : path);
  if (fi != nullptr) return Result(::fchown(Open(fi)->fd, uid, gid));
  return Result(::lchown(Backing(path).c_str(), uid, gid));
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
  Count("truncate", fi != nullptr ? NameOf(path, fi) : path);
  if (fi != nullptr) return Result(::ftruncate(Open(fi)->fd, size));
  return Result(::truncate(Backing(path).c_str(), size));
}

int UTimens(const char* path, const timespec times[2], fuse_file_info* fi) {
  Count("utimens", fi != nullptr ? NameOf(path, fi) : path);
  if (fi != nullptr) return Result(::futimens(Open(fi)->fd, times));
  return Result(::utimensat(AT_FDCWD, Backing(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int Keep(int fd, const std::string& backing, fuse_file_info* fi) {
  if (fd < 0) return -errno;
  fi->fh = reinterpret_cast<uint64_t>(
      new OpenFile{fd, recorder->Hold(backing), backing.substr(backingRoot.size())});
  return 0;
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
  Count("create", path);
  const std::string backing = Backing(path);
  const int fd = ::open(backing.c_str(), fi->flags | O_CREAT, mode);
  const int created = Created(fd < 0 ? -errno : 0, backing);
  if (created != 0) {
    if (fd >= 0) ::close(fd);
    return created;
  }
  return Keep(fd, backing, fi);
}

int OpenFileOp(const char* path, fuse_file_info* fi) {
  if (fi->flags & O_TRUNC) Count("open-truncate", path);
  const std::string backing = Backing(path);
  return Keep(::open(backing.c_str(), fi->flags), backing, fi);
}

// The whole transfer in one operation: the backing file system may move
// fewer bytes than asked (a copy of its own cut short), and a program that
// then asks again would make another operation, so that the same run would
// count its operations differently each time.
template <typename Step>
ssize_t WholeTransfer(size_t size, Step step) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = step(done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  return Result(static_cast<int>(::pread(Open(fi)->fd, buffer, size, offset)));
}

int Write(const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
  Count("write", NameOf(path, fi));
  return Result(static_cast<int>(WholeTransfer(size, [&](size_t done) {
    return ::pwrite(Open(fi)->fd, buffer + done, size - done, offset + static_cast<off_t>(done));
  })));
}

int StatFs(const char*, struct statvfs* st) { return Result(::statvfs(backingRoot.c_str(), st)); }

int Release(const char*, fuse_file_info* fi) {
  OpenFile* file = Open(fi);
  ::close(file->fd);
  delete file;
  return 0;
}

int Fsync(const char* path, int datasync, fuse_file_info* fi) {
  Count(datasync ? "fdatasync" : "fsync", NameOf(path, fi));
  const OpenFile* file = Open(fi);
  const int result = Result(datasync ? ::fdatasync(file->fd) : ::fsync(file->fd));
  if (result == 0) recorder->FileSynced(file->inode, datasync != 0);
  return result;
}

int FAllocate(const char* path, int mode, off_t offset, off_t length, fuse_file_info* fi) {
  Count("fallocate", NameOf(path, fi));
  return Result(::fallocate(Open(fi)->fd, mode, offset, length));
}

ssize_t CopyFileRange(const char*, fuse_file_info* in, off_t inOffset, const char* outPath,
                      fuse_file_info* out, off_t outOffset, size_t size, int flags) {
  Count("copy_file_range", NameOf(outPath, out));
  loff_t from = inOffset, to = outOffset;
  const ssize_t n = WholeTransfer(size, [&](size_t done) {
    return ::copy_file_range(Open(in)->fd, &from, Open(out)->fd, &to, size - done,
                             static_cast<unsigned>(flags));
  });
  return n < 0 ? -errno : n;
}

off_t LSeek(const char*, off_t offset, int whence, fuse_file_info* fi) {
  const off_t result = ::lseek(Open(fi)->fd, offset, whence);
  return result < 0 ? -errno : result;
}

int SetXattr(const char* path, const char* name, const char* value, size_t size, int flags) {
  if (std::strcmp(name, kSyncRelayAttribute) == 0) {
    Count("syncfs", path);
    recorder->EverythingSynced();
    return 0;
  }
  Count("setxattr", path);
  return Result(::lsetxattr(Backing(path).c_str(), name, value, size, flags));
}

int GetXattr(const char* path, const char* name, char* value, size_t size) {
  return Result(static_cast<int>(::lgetxattr(Backing(path).c_str(), name, value, size)));
}

int ListXattr(const char* path, char* list, size_t size) {
  return Result(static_cast<int>(::llistxattr(Backing(path).c_str(), list, size)));
}

int RemoveXattr(const char* path, const char* name) {
  Count("removexattr", path);
  return Result(::lremovexattr(Backing(path).c_str(), name));
}

fuse_operations Operations() {
  fuse_operations ops{};
  ops.init = Init;
  ops.destroy = Destroy;
  ops.getattr = GetAttr;
  ops.access = Access;
  ops.readlink = ReadLink;
  ops.opendir = OpenDir;
  ops.readdir = ReadDir;
  ops.releasedir = ReleaseDir;
  ops.fsyncdir = FsyncDir;
  ops.mknod = MkNod;
  ops.mkdir = MkDir;
  ops.symlink = SymLink;
  ops.unlink = Unlink;
  ops.rmdir = RmDir;
  ops.rename = Rename;
  ops.link = Link;
  ops.chmod = ChMod;
  ops.chown = ChOwn;
  ops.truncate = Truncate;
  ops.utimens = UTimens;
  ops.create = Create;
  ops.open = OpenFileOp;
  ops.read = Read;
  ops.write = Write;
  ops.statfs = StatFs;
  ops.release = Release;
  ops.fsync = Fsync;
  ops.fallocate = FAllocate;
  ops.copy_file_range = CopyFileRange;
  ops.lseek = LSeek;
  ops.setxattr = SetXattr;
  ops.getxattr = GetXattr;
  ops.listxattr = ListXattr;
  ops.removexattr = RemoveXattr;
  return ops;
}

}  // namespace

int main(int argc, char** argv) {
  for (; argc > 1 && std::strncmp(argv[1], "--no-", 5) == 0; --argc, ++argv) {
    if (std::strcmp(argv[1], "--no-exchange") == 0) {
      refuseExchange = true;
    } else if (std::strcmp(argv[1], "--no-links") == 0) {
      refuseLinks = true;
    } else {
      argc = 0;
      break;
    }
  }
  if (argc != 4 && argc != 7) {
    std::cerr << "usage: powercut_fs [--no-exchange] [--no-links] BACKING MOUNTPOINT STORE "
                 "[KIND OCCURRENCE PLACE]\n";
    return 64;
  }
  ::umask(0);  // modes arrive with the caller's umask applied
  char* resolved = ::realpath(argv[1], nullptr);
  if (resolved == nullptr) {
    std::perror(argv[1]);
    return 66;
  }
  backingRoot = resolved;
  std::free(resolved);
  powercut::RecorderOptions options;
  options.backing = backingRoot;
  options.store = argv[3];
  if (argc == 7) options.cut = {argv[4], argv[6], std::strtoul(argv[5], nullptr, 10)};
  PowerCutRecorder power(options);
  power.AdoptBackingFolder();
  recorder = &power;

  std::vector<char*> fuseArguments = {argv[0],
                                      argv[2],
                                      const_cast<char*>("-f"),
                                      const_cast<char*>("-s"),
                                      const_cast<char*>("-o"),
                                      const_cast<char*>("fsname=powercut,subtype=powercut")};
  const fuse_operations ops = Operations();
  return fuse_main(static_cast<int>(fuseArguments.size()), fuseArguments.data(), &ops, nullptr);
}
