/* Preloaded (LD_PRELOAD) into the lock probe by the single-instance lock tests: every
 * flock fails with the errno given as a number in FLOCK_FAILS_WITH, as it does on a
 * file system that cannot lock (ENOLCK) or when another process holds the lock
 * (EWOULDBLOCK). */
#include <errno.h>
#include <stdlib.h>
#include <sys/file.h>

int flock(int descriptor, int operation)
{
    (void)descriptor;
    (void)operation;
    const char* given = getenv("FLOCK_FAILS_WITH");
    errno = given ? atoi(given) : ENOLCK;
    return -1;
}
