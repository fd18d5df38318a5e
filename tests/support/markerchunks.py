#!/usr/bin/env python3
"""Marker chunks of WAV and AIFF files, built and read byte by byte, apart from the program's own code.

  markerchunks.py wav IN OUT SPEC    rewrites the WAV file IN (RIFF or RF64) as OUT with the chunks SPEC
                                     (JSON) describes before and after its data chunk
  markerchunks.py aiff IN OUT SPEC   the same for an AIFF/AIFC file and its SSND chunk
  markerchunks.py parse FILE         checks the chunk layout of FILE (sizes, pad bytes, the form's size) and
                                     prints its chunk ids, then one line per marker: start, end, name (tabs)

SPEC: {"before": [CHUNK...], "after": [CHUNK...]}, each CHUNK one of
  {"cue": [[id, offset], ...], "count": N}           a cue chunk; "count" overrides the stated count
  {"adtl": [ITEM, ...]}                              a LIST adtl chunk, ITEM one of
      ["labl"|"note", id, text, {"nul": false, "latin1": true, "size": N}]   options optional
      ["ltxt", id, length, purpose]
  {"mark": [[id, position, name], ...], "count": N}  an AIFF MARK chunk
  {"raw": "ID  ", "bytes": N, "fill": B}             a chunk of N bytes (odd N gets its pad byte), all B
                                                     when given
  {"truncated": "ID  ", "claims": N}                 a last chunk header claiming N bytes that are not there
"""
import json
import struct
import sys


def chunks_of(data, big):
    """Top-level chunks of a RIFF/IFF file as (id, offset of body, length); checks each lies in the file."""
    order = '>' if big else '<'
    form_size = struct.unpack(order + 'I', data[4:8])[0]
    at, found = 12, []
    while at + 8 <= len(data):
        cid = data[at:at + 4]
        size = struct.unpack(order + 'I', data[at + 4:at + 8])[0]
        if cid == b'data' and size == 0xFFFFFFFF:
            size = rf64_data_size(data)
        if at + 8 + size > len(data):
            raise SystemExit('chunk %r at %d runs past the end' % (cid, at))
        found.append((cid, at + 8, size))
        at += 8 + size + (size & 1)
    if at != len(data):
        raise SystemExit('the chunks end at %d, the file at %d' % (at, len(data)))
    if data[:4] == b'RIFF' or data[:4] == b'FORM':
        if form_size != len(data) - 8:
            raise SystemExit('form size %d, file size %d' % (form_size, len(data)))
    return found


def rf64_data_size(data):
    if data[12:16] != b'ds64':
        raise SystemExit('RF64 without ds64')
    return struct.unpack('<Q', data[28:36])[0]


def chunk(cid, body):
    return cid + struct.pack('<I', len(body)) + body + (b'\0' if len(body) & 1 else b'')


def big_chunk(cid, body):
    return cid + struct.pack('>I', len(body)) + body + (b'\0' if len(body) & 1 else b'')


def text_bytes(text, options):
    raw = text.encode('latin-1' if options.get('latin1') else 'utf-8')
    return raw + (b'\0' if options.get('nul', True) else b'')


def adtl_item(item):
    kind = item[0].encode()
    if kind == b'ltxt':
        body = struct.pack('<II', item[1], item[2]) + item[3].encode() + b'\0' * 8
        return chunk(kind, body)
    options = item[3] if len(item) > 3 else {}
    body = struct.pack('<I', item[1]) + text_bytes(item[2], options)
    out = chunk(kind, body)
    if 'size' in options:  # a damaged size field
        out = out[:4] + struct.pack('<I', options['size']) + out[8:]
    return out


def build(layout, big):
    if 'cue' in layout:
        points = layout['cue']
        body = struct.pack('<I', layout.get('count', len(points)))
        for number, (cid, offset) in enumerate(points):
            body += struct.pack('<II4sIII', cid, number, b'data', 0, 0, offset)
        return chunk(b'cue ', body)
    if 'adtl' in layout:
        return chunk(b'LIST', b'adtl' + b''.join(adtl_item(item) for item in layout['adtl']))
    if 'mark' in layout:
        body = struct.pack('>H', layout.get('count', len(layout['mark'])))
        for mid, position, name in layout['mark']:
            raw = name.encode('latin-1')
            entry = struct.pack('>hIB', mid, position, len(raw)) + raw
            body += entry + (b'\0' if (len(raw) + 1) & 1 else b'')
        return big_chunk(b'MARK', body)
    if 'raw' in layout:
        body = bytes(layout['fill'] if 'fill' in layout else (i * 7 + 1) & 0xFF for i in range(layout['bytes']))
        return (big_chunk if big else chunk)(layout['raw'].encode(), body)
    if 'truncated' in layout:
        return layout['truncated'].encode() + struct.pack('>I' if big else '<I', layout['claims']) + b'\0' * 6
    raise SystemExit('unknown chunk %r' % layout)


def rewrite(source, target, layout, big):
    data = open(source, 'rb').read()
    audio_id = b'SSND' if big else b'data'
    before = b''.join(build(c, big) for c in layout.get('before', []))
    after = b''.join(build(c, big) for c in layout.get('after', []))
    body = b''
    for cid, at, size in chunks_of(data, big):
        raw = data[at - 8:at + size] + (b'\0' if size & 1 else b'')
        if cid == audio_id:
            body += before + raw + after
        elif cid not in (b'cue ', b'MARK') and not (cid == b'LIST' and data[at:at + 4] == b'adtl'):
            body += raw
    out = data[:4] + struct.pack('>I' if big else '<I', len(body) + 4) + data[8:12] + body
    if data[:4] in (b'RF64', b'BW64'):
        out = out[:4] + b'\xff\xff\xff\xff' + out[8:]
        # ds64's RIFF size, which replaces the header's
        out = out[:20] + struct.pack('<Q', len(out) - 8) + out[28:]
    open(target, 'wb').write(out)


def parse(path):
    data = open(path, 'rb').read()
    big = data[:4] == b'FORM'
    found = chunks_of(data, big)
    print('chunks: ' + ','.join(cid.decode('latin-1').strip() for cid, _, _ in found))
    markers = []
    if big:
        for cid, at, size in found:
            if cid != b'MARK':
                continue
            count = struct.unpack('>H', data[at:at + 2])[0]
            pos = at + 2
            for _ in range(count):
                _, position, length = struct.unpack('>hIB', data[pos:pos + 7])
                name = data[pos + 7:pos + 7 + length].decode('utf-8')
                pos += 7 + length + ((length + 1) & 1)
                markers.append((position, position, name))
            if pos != at + size:
                raise SystemExit('MARK entries end at %d, the chunk at %d' % (pos, at + size))
    else:
        points, names, lengths = [], {}, {}
        for cid, at, size in found:
            if cid == b'cue ':
                count = struct.unpack('<I', data[at:at + 4])[0]
                if size != 4 + 24 * count:
                    raise SystemExit('cue chunk of %d bytes for %d points' % (size, count))
                for i in range(count):
                    cue_id, _, fcc, _, _, offset = struct.unpack('<II4sIII', data[at + 4 + 24 * i:at + 28 + 24 * i])
                    if fcc != b'data':
                        raise SystemExit('cue point in chunk %r' % fcc)
                    points.append((cue_id, offset))
            if cid == b'LIST' and data[at:at + 4] == b'adtl':
                pos = at + 4
                while pos < at + size:
                    sub, sub_size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
                    body = data[pos + 8:pos + 8 + sub_size]
                    sub_id = struct.unpack('<I', body[:4])[0]
                    if sub == b'labl':
                        if not body.endswith(b'\0'):
                            raise SystemExit('labl without its NUL')
                        names[sub_id] = body[4:-1].decode('utf-8')
                    if sub == b'ltxt':
                        lengths[sub_id] = struct.unpack('<I', body[4:8])[0]
                        if body[8:12] != b'rgn ':
                            raise SystemExit('ltxt purpose %r' % body[8:12])
                    pos += 8 + sub_size + (sub_size & 1)
                if pos != at + size:
                    raise SystemExit('adtl entries end at %d, the list at %d' % (pos, at + size))
        for cue_id, offset in points:
            markers.append((offset, offset + lengths.get(cue_id, 0), names.get(cue_id, '')))
    for start, end, name in sorted(markers, key=lambda m: (m[0], m[1])):
        print('%d\t%d\t%s' % (start, end, name))


def main():
    if sys.argv[1] == 'parse':
        parse(sys.argv[2])
    else:
        rewrite(sys.argv[2], sys.argv[3], json.loads(sys.argv[4]), sys.argv[1] == 'aiff')


if __name__ == '__main__':
    main()
