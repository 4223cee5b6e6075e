#!/usr/bin/perl
# A network printer's raw port for the tests: listens on 127.0.0.1 (a free port, written to
# PORTFILE once it listens), appends what every connection brings to OUTFILE and a line per
# connection to OUTFILE.connections. With LIMIT it closes each connection once it has read
# LIMIT bytes, as a printer that goes away in the middle of a job. Its receive window is then
# kept small, so that a job larger than the window cannot be taken in whole before the
# close, however late the listener gets to run. Runs until killed.
use strict;
use warnings;
use Socket;

my ($portfile, $outfile, $limit) = @ARGV;
socket(my $server, PF_INET, SOCK_STREAM, getprotobyname('tcp')) or die "socket: $!";
setsockopt($server, SOL_SOCKET, SO_REUSEADDR, 1);
setsockopt($server, SOL_SOCKET, SO_RCVBUF, 1024) if defined $limit;  # before listen: inherited
bind($server, sockaddr_in(0, inet_aton('127.0.0.1'))) or die "bind: $!";
listen($server, 8) or die "listen: $!";
my ($port) = sockaddr_in(getsockname($server));
open(my $p, '>', "$portfile.part") or die; print $p "$port\n"; close $p;
rename("$portfile.part", $portfile);
while (accept(my $peer, $server)) {
  open(my $c, '>>', "$outfile.connections"); print $c "connection\n"; close $c;
  open(my $out, '>>:raw', $outfile) or die;
  my $got = 0;
  while (!defined $limit || $got < $limit) {
    my $want = defined $limit ? $limit - $got : 4096;
    $want = 4096 if $want > 4096;
    my $n = sysread($peer, my $buffer, $want);
    last if !$n;
    syswrite($out, $buffer);
    $got += $n;
  }
  close $out;
  close $peer;
}
