/*
 * Supplies the Help window's text, which form4_layout.cpp puts into its memo. A new vector is
 * built at each call, but that layout is made once and keeps the result.
 */
#include "help_text.h"

#include "maker_addresses.h"

namespace forms {

std::vector<std::string> HelpLines() {
  // Blank strings space out the sections. Adding or removing a string changes the count of 45 that
  // the header states, and the two addresses must stay last. The std::string around each address
  // lets + join it to the literal in front, as two C strings cannot be added. Both address labels
  // are 19 characters long, so their colons fall at the same position.
  return {
      "",
      "",
      "Zelvora ",
      "",
      "",
      "Ne işe yarıyor ? ",
      "",
      "Bu progran Zip sıkıştırma yöntemininin kullanıldığı WinZip sıkışmış ",
      "dosyalarına yorum (Comment) eklemektedir. Programın en önemli ",
      "özelliği, belirtilen dizinin ve tüm alt dizinlerinde bulunan Zip dosyalarının ",
      "tümüne yorum eklemektir. Bu şekilde binlerde Zip dosyasına aynı anda ",
      "yorum ekleyebilirsiniz. ",
      "",
      "",
      "",
      "Nasıl kullanılır ?",
      "",
      "Programın kulllanılması oldukça basittir. İlkönce yorum ekleyeceğiniz Zip ",
      "dosyalarının bulunduğu dizini belirleyin. Dizini belirlemek için sol üst ",
      "kısımda buluna \"Dizin Seç\" düğmesine tıklayın. Daha sonra ",
      "\"Yorumunuz\" yazan alana, eklenmesini istediğiniz yorum yazısını yazın. ",
      "Artık program görevini yerine getirmeye hazır. Başla düğmesine tıklayarak ",
      "işlemi başlatın. İşlem tamamlandıktan sonra raporları \"Rapor\" ",
      "segmesinde görebilirsiniz. ",
      "",
      "",
      "",
      "Önemli ?",
      "",
      "Dikkat ! Program belirttiğiniz dizinin TÜM ALT DİZİNLERİNDE bulunan zip ",
      "dosyalarına yorum ekler. ",
      "",
      "Dikkat ! Program 1.0 sürümünde, önceden yorum eklenmiş zip dosyalarına ",
      "yorum ekleyememektedir veya değiştirememektedir.",
      "",
      "",
      "",
      "Programcı Hakkında;",
      "",
      "Merhaba, bu programı kullandığınız için teşekkür ederim. ",
      "Programın işinize yaramasını ve size zaman kazandırmasını umarım. ",
      "Öneri, eleştiri ve görüşlerinizi bekliyorum. ",
      "",
      "E-posta adresim  : " + std::string(MakerMailAddress),
      "Web site adresim : " + std::string(MakerWebAddress),
  };
}

}  // namespace forms
