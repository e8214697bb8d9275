#!/usr/bin/python3
# A local FTP server for the upload tests: listens on 127.0.0.1 on a free port, prints
# "port N" once it accepts connections, and serves the folder given as its argument.
# Users (password "secret"): "shop" may write everywhere, "ro" may only read, and "full"
# is answered 552 (no room left) on every upload.
import logging
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class Handler(FTPHandler):
    def ftp_STOR(self, file, mode='w'):
        if self.username == 'full':
            self.respond('552 Requested file action aborted: exceeded storage allocation.')
            return
        return super().ftp_STOR(file, mode)


def main():
    logging.basicConfig(level=logging.ERROR)
    root = sys.argv[1]
    auth = DummyAuthorizer()
    auth.add_user('shop', 'secret', root, perm='elradfmw')
    auth.add_user('ro', 'secret', root, perm='elr')
    auth.add_user('full', 'secret', root, perm='elradfmw')
    Handler.authorizer = auth
    Handler.passive_ports = None
    server = FTPServer(('127.0.0.1', 0), Handler)
    print('port %d' % server.socket.getsockname()[1], flush=True)
    # The test ends the server; it also ends by itself after ten minutes at most.
    threading.Timer(600, server.close_all).start()
    server.serve_forever(timeout=1)


if __name__ == '__main__':
    main()
