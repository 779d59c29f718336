#include "cli_options.h"

#include <getopt.h>

namespace {

const option kLongOptions[] = {
    {"comment", required_argument, nullptr, 'c'},
    {"comment-file", required_argument, nullptr, 'f'},
    {"replace", no_argument, nullptr, 'r'},
    {"strip", no_argument, nullptr, 's'},
    {"keep-date", no_argument, nullptr, 'k'},
    {"dry-run", no_argument, nullptr, 'n'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// getopt keeps its position in globals; setting optind to 0 makes the next
// parse start afresh, both in glibc and in mingw-w64.
void ResetGetopt() {
  optind = 0;
  opterr = 0;
}

void TakeOption(int code, CliOptions& options, int& commentOptions) {
  switch (code) {
    case 'c':
      options.commentText = optarg;
      ++commentOptions;
      break;
    case 'f':
      options.commentFile = optarg;
      ++commentOptions;
      break;
    case 'r':
      options.replace = true;
      break;
    case 's':
      options.strip = true;
      break;
    case 'k':
      options.keepDate = true;
      break;
    case 'n':
      options.dryRun = true;
      break;
    case 'h':
      options.help = true;
      break;
    case 'V':
      options.version = true;
      break;
    default:
      options.error = "tanınmayan ya da eksik seçenek";
      break;
  }
}

}  // namespace

const char* const kCliUsage =
    "Kullanım: zelvora-cli [--replace] [--keep-date] [--dry-run]\n"
    "                      [--comment METİN | --comment-file DOSYA] KLASÖR\n"
    "          zelvora-cli --strip [--keep-date] [--dry-run] KLASÖR\n";

const std::string kCliHelp =
    std::string(kCliUsage) +
    "\n"
    "KLASÖR ve tüm alt klasörlerindeki, adı \"zip\" ile biten ve henüz yorumu olmayan\n"
    "her ZIP arşivine yorumu ekler. Rapor standart çıktıya yazılır.\n"
    "\n"
    "  -c, --comment METİN        yorum metni (UTF-8)\n"
    "  -f, --comment-file DOSYA   yorumu UTF-8 bir dosyadan okur\n"
    "  -r, --replace              yorumu olan arşivin yorumu da yenisiyle değiştirilir;\n"
    "                             sonu sıfır baytlarla doldurulmuş arşivde dolgunun\n"
    "                             yerine yorum yazılır\n"
    "  -s, --strip                her ZIP arşivinin yorumunu siler (yorum verilmez)\n"
    "  -k, --keep-date            yeni arşiv eskisinin değiştirilme tarihini korur\n"
    "  -n, --dry-run              hiçbir şeye dokunmaz; gerçek çalışmanın raporunu\n"
    "                             ve çıkış durumunu verir\n"
    "  -h, --help                 bu yardımı gösterir\n"
    "  -V, --version              sürümü gösterir\n"
    "\n"
    "Yorum verilmezse boş yorumla çalışır; her yorumun sonuna sabit bir satır eklenir.\n"
    "KLASÖR \"/\" ile bitiyorsa içindekiler taranır; bitmiyorsa klasörün kendisi tek\n"
    "girdidir (adı \".\" ile başlayan klasörler atlanır: \".\" yerine \"./\" yazın).\n"
    "Ctrl+C, SIGTERM ya da SIGHUP işlemi durdurur: işlenen arşiv bitirilir, özet yazılır.\n"
    "\n"
    "Örnekler:\n"
    "  zelvora-cli --comment \"Yedek 2024\" Arsiv/\n"
    "  zelvora-cli --replace --comment-file yorum.txt Arsiv/\n"
    "  zelvora-cli --strip --keep-date Arsiv/\n"
    "  zelvora-cli --dry-run --replace --comment \"Yeni yorum\" Arsiv/\n"
    "\n"
    "Çıkış durumu: 0 her zip dosyasına yorum eklendi (--strip ile: hiçbirinde yorum\n"
    "kalmadı), 1 en az bir başarısız dosya, 2 bir G/Ç hatası işlemi bitirdi,\n"
    "3 kullanıcı durdurdu, 64 hatalı kullanım.\n";

CliOptions ParseCliOptions(const std::vector<std::string>& arguments) {
  std::vector<std::string> copies(arguments);
  std::vector<char*> argv;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  CliOptions options;
  int commentOptions = 0;
  ResetGetopt();
  const int argc = static_cast<int>(copies.size());
  int code;
  while ((code = getopt_long(argc, argv.data(), "c:f:rsknhV", kLongOptions, nullptr)) != -1) {
    TakeOption(code, options, commentOptions);
  }
  if (options.help || options.version || !options.error.empty()) return options;
  if (commentOptions > 1) {
    options.error = "--comment ve --comment-file birlikte verilemez";
  } else if (options.strip && options.replace) {
    options.error = "--strip ve --replace birlikte verilemez: --strip yorumları siler";
  } else if (options.strip && commentOptions > 0) {
    options.error = "--strip yorum yazmaz; --comment ya da --comment-file ile birlikte verilemez";
  } else if (argc - optind != 1) {
    options.error = "tek bir KLASÖR verilmeli";
  } else {
    options.folder = copies[optind];
  }
  return options;
}
