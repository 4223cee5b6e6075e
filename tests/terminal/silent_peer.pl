#!/usr/bin/perl
# A network printer that never answers, for the tests: listens on 127.0.0.1 (a free port,
# written to PORTFILE once it is ready) and runs until killed.
#   accept   takes every connection and never reads from it (a small receive window, so a
#            writer is held up after a few kilobytes)
#   backlog  takes no connection, and its queue of waiting ones is filled by the listener
#            itself, so a further connect gets no answer at all
use strict;
use warnings;
use Socket;

my ($portfile, $mode) = @ARGV;
socket(my $server, PF_INET, SOCK_STREAM, getprotobyname('tcp')) or die "socket: $!";
setsockopt($server, SOL_SOCKET, SO_RCVBUF, 1024);
bind($server, sockaddr_in(0, inet_aton('127.0.0.1'))) or die "bind: $!";
listen($server, $mode eq 'backlog' ? 0 : 8) or die "listen: $!";
my ($port) = sockaddr_in(getsockname($server));
my @held;
if ($mode eq 'backlog') {
  # Fill the queue: connects that the kernel completes until one of them gets no answer.
  for (1 .. 4) {
    socket(my $c, PF_INET, SOCK_STREAM, getprotobyname('tcp')) or die;
    my $flags = fcntl($c, 4, 0);  # F_GETFL
    fcntl($c, 4, $flags | 04000);  # F_SETFL O_NONBLOCK
    connect($c, sockaddr_in($port, inet_aton('127.0.0.1')));
    push @held, $c;
  }
  select(undef, undef, undef, 0.2);
}
open(my $p, '>', "$portfile.part") or die; print $p "$port\n"; close $p;
rename("$portfile.part", $portfile);
if ($mode eq 'accept') {
  while (accept(my $peer, $server)) { push @held, $peer; }
}
sleep 1 while 1;
