/* The floor: the least a status-line program can do. It reads the session
 * document to its end and prints one line, nothing more. */
#include <unistd.h>

int main(void) {
  char buffer[65536];
  while (read(0, buffer, sizeof buffer) > 0) {
  }
  static const char line[] = "status\n";
  return write(1, line, sizeof line - 1) == (ssize_t)(sizeof line - 1) ? 0 : 1;
}
