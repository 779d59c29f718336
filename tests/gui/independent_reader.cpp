/*
 * Runs a short Python script in a child process, hands it the archive path as an argument and
 * returns the UTF-8 comment it prints; a failure becomes an exception that carries Python's error
 * output.
 */
#include "independent_reader.h"

#include <QProcess>
#include <QStringList>

#include <stdexcept>

std::string ZipfileComment(const std::string& archivePath) {
  const QString script = QStringLiteral(
      "import sys, zipfile\n"
      "with zipfile.ZipFile(sys.argv[1]) as z:\n"
      "    assert z.testzip() is None\n"
      "    sys.stdout.buffer.write(z.comment.decode('cp1254').encode('utf-8'))\n");
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"), script, QString::fromLocal8Bit(archivePath.c_str())});
  // The wait also fails when python3 cannot be started or needs over 30 seconds; a damaged member
  // trips the script's assert and gives a non-zero exit code.
  if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit ||
      python.exitCode() != 0) {
    throw std::runtime_error("zipfile cannot read " + archivePath + ": " +
                             python.readAllStandardError().toStdString());
  }
  return python.readAllStandardOutput().toStdString();
}
