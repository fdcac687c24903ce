/* Loaded into the client by end-to-end tests (LD_PRELOAD): while the file
 * named by VELQUIN_TEST_UNPACK_HOLD exists, an unpack into a book folder
 * under MyCaChe stands still at its first finished file, as on a very slow
 * disk, so a test can act while an unpack is certain to be at work; the
 * file "<hold file>.held" tells that one does. Every other rename goes
 * through at once. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int in_book_folder(int folder) {
  char link[64], path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
  ssize_t size = readlink(link, path, sizeof path - 1);
  if (size < 0) return 0;
  path[size] = '\0';
  return strstr(path, "/MyCaChe/book") != NULL;
}

/* Tells the test that an unpack stands still: "<hold file>.held". */
static void say_held(const char* hold) {
  char held[PATH_MAX];
  if (snprintf(held, sizeof held, "%s.held", hold) >= (int)sizeof held) return;
  int marker = open(held, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (marker >= 0) close(marker);
}

static void wait_while_held(int folder) {
  const char* hold = getenv("VELQUIN_TEST_UNPACK_HOLD");
  if (!hold || !*hold || access(hold, F_OK) != 0 || !in_book_folder(folder)) return;
  say_held(hold);
  const struct timespec step = {0, 10 * 1000 * 1000};
  while (access(hold, F_OK) == 0) nanosleep(&step, NULL);
}

int renameat(int old_folder, const char* old_name, int new_folder, const char* new_name) {
  static int (*real)(int, const char*, int, const char*);
  if (!real) real = (int (*)(int, const char*, int, const char*))dlsym(RTLD_NEXT, "renameat");
  wait_while_held(new_folder);
  return real(old_folder, old_name, new_folder, new_name);
}
