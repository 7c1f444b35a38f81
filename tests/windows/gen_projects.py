#!/usr/bin/env python3
"""Writes N project folders (ParGen.xml and MQTT_Set_Topic.xml) with varied, seeded contents,
for comparing the device images two builds of cfg2093 make of them.

    gen_projects.py OUTPUT_DIR [COUNT]

The same seed gives the same projects on every machine. Values cover what a user can type:
non-ASCII text, empty fields, both devices, both Wi-Fi modes, TLS with certificate text, and
topic tables from empty to long; a few files are written as Windows tools save them (CR LF,
a UTF-8 byte order mark).
"""
import os
import random
import sys
from xml.sax.saxutils import escape, quoteattr

SW_VERSION = "<!--SW_VERSION = 1.003-->"
WORDS = ["plant", "line", "Kessel", "pompa", "zone", "Ölstand", "température", "€uro",
         "motor", "valve", "a b", "x/y", "temp#", "日本", "set"]
CERT = "-----BEGIN CERTIFICATE-----\r\nMIIBszCCAVmgAwIBAgIU\r\n-----END CERTIFICATE-----\r\n"


def text(r, max_words=3):
    return "/".join(r.choice(WORDS) for _ in range(r.randint(0, max_words)))


def octets(r, prefix, names="IP", count=4):
    return {f"{prefix}{names}{i}": str(r.randint(0, 255)) for i in range(1, count + 1)}


def pargen(r):
    f = {
        "Select_Device": str(r.randint(0, 1)),
        "Eth_Conn_Device_Name": text(r, 2),
        "Eth_Conn_DHCP_Cable": str(r.randint(0, 1)),
        "Eth_Conn_DHCP_WiFi": str(r.randint(0, 1)),
        "Eth_Conn_Enable_DNS": str(r.randint(0, 1)),
        "MQTT_Server_URL": r.choice(["broker.local", "10.0.0.7", "", "mqtt.example.invalid"]),
        "MQTT_Server_Port": str(r.choice([1883, 8883, r.randint(1, 65535)])),
        "MQTT_Client_ID": text(r, 2),
        "MQTT_Keep_Alive": str(r.randint(0, 600)),
        "MQTT_Clean_Session": str(r.randint(0, 1)),
        "MQTT_WillFlag": str(r.randint(0, 1)),
        "MQTT_Will_Topic_Name": text(r),
        "MQTT_Will_Message": text(r),
        "MQTT_Will_Retained": str(r.randint(0, 1)),
        "MQTT_Will_QoS": str(r.randint(0, 2)),
        "MQTT_PublishTopicConnection": str(r.randint(0, 1)),
        "MQTT_Connection_Topic_Name": text(r),
        "MQTT_Connection_Message": text(r),
        "MQTT_Username": text(r, 1),
        "MQTT_Password": r.choice(["", "p<a&ss", "geheim", "pässwörd"]),
        "MQTT_ASync_Send_Time": str(r.randint(1, 1000)),
        "WiFi_Type": str(r.randint(0, 1)),
        "WiFi_SSID": text(r, 1),
        "WiFi_PWD": r.choice(["", "12345678", "wifi pass"]),
        "WiFi_Secure_Type": str(r.randint(0, 2)),
        "WiFi_EN_DHCP": str(r.randint(0, 1)),
        "WiFi_Lease_Time": str(r.randint(60, 86400)),
        "WiFi_Max_Client": str(r.randint(0, 8)),
        "WiFi_Channel": str(r.randint(1, 13)),
        "TLS_Enable": str(r.randint(0, 1)),
        "TLS_En_Server_Auth": str(r.randint(0, 1)),
        "TLS_Server_Auth_Certificate": r.choice(["", CERT]),
        "NTP_Server_URL": r.choice(["", "pool.ntp.org"]),
        "NTP_Poll_Time": str(r.randint(60, 86400)),
        "EtherNetIP_NB_Input": str(r.randint(1, 496)),
        "EtherNetIP_NB_Output": str(r.randint(1, 496)),
    }
    for prefix in ("Ethernet_", "WiFi_", "WiFi_IP2_", "EtherNetIP_"):
        f.update(octets(r, prefix))
    f.update(octets(r, "Ethernet_", "GAT"))
    f.update(octets(r, "EtherNetIP_", "GAT"))
    f.update(octets(r, "WiFi_", "GAT"))
    f.update(octets(r, "WiFi_DHCP_First_", "IP"))
    f.update(octets(r, "Eth_Conn_Primary_", "DNS"))
    body = "".join(f"<{k}>{escape(v, {chr(13): '&#13;'})}</{k}>" if v else f"<{k}/>"
                   for k, v in f.items())
    return f"<Par_Gen>{body}</Par_Gen>{SW_VERSION}"


def rows(r, publish):
    out = []
    for _ in range(r.choice([0, 1, 3, r.randint(0, 40)])):
        data_type = r.choice(["Int", "SInt", "Float", "String", "Base64"])
        a = {
            "Topic": text(r) or "t",
            "Retained": r.choice(["Y", "N", ""]),
            "QoS": str(r.randint(0, 2)),
            "DataType": data_type,
            "Dimension": str(r.choice([1, 2, 4]) if data_type != "String" else r.randint(1, 64)),
            "Position": str(r.randint(0, 400)),
            "Template": r.choice(["$VALUE$", '{"v":$VALUE$}', "T=$VALUE$ °C"]),
            "Mnemonic": text(r, 2),
        }
        if publish:
            a.update({"OnChange": r.choice("YN"), "OnCMD": r.choice("YN"),
                      "OnTimer": r.choice("YN"), "Time": str(r.randint(0, 60000))})
        out.append("<row " + " ".join(f"{k}={quoteattr(v)}" for k, v in a.items()) + "/>")
    return "".join(out)


def topics(r):
    return (f"<MQTT_Set_Topic><MQTT_Publish>{rows(r, True)}</MQTT_Publish>"
            f"<MQTT_Subscribe>{rows(r, False)}</MQTT_Subscribe></MQTT_Set_Topic>{SW_VERSION}")


def as_windows_tools_save(r, xml):
    data = xml.encode("utf-8")
    if r.random() < 0.3:
        data = data.replace(b"><", b">\r\n<")
    if r.random() < 0.3:
        data = b"\xef\xbb\xbf" + data
    return data


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    for i in range(count):
        r = random.Random(2093 + i)
        # Some folder names as Windows users give them: blanks and letters beyond ASCII.
        folder = os.path.join(out, f"project {i:02d}" + (" Ölstand" if i % 3 == 0 else ""))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "ParGen.xml"), "wb") as f:
            f.write(as_windows_tools_save(r, pargen(r)))
        with open(os.path.join(folder, "MQTT_Set_Topic.xml"), "wb") as f:
            f.write(as_windows_tools_save(r, topics(r)))


if __name__ == "__main__":
    main()
